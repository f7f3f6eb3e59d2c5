/*
 * Tests width before height at each limit, so a picture 20000 wide and 0 high is reported as too
 * wide.
 */
#include "picture/picture_limits.h"

#include "core/failure.h"

namespace kavrilo {

void testPictureSizes(std::uint32_t sizeX, std::uint32_t sizeY)
{
    if (sizeX > MAX_PICTURE_SIZE) {
        fail(Message::TooLargeSizeX);
    }
    if (sizeY > MAX_PICTURE_SIZE) {
        fail(Message::TooLargeSizeY);
    }
    if (sizeX == 0) {
        fail(Message::SizeXIsZero);
    }
    if (sizeY == 0) {
        fail(Message::SizeYIsZero);
    }
}

}  // namespace kavrilo
