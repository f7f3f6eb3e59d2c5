/*
 * Turns an EXIF value into two mirrors and an axis swap, then applies them to each run's start and
 * step alone, so the pixel bytes are passed on unmoved.
 */
#include "picture/orientation.h"

#include <utility>

namespace kavrilo {

Orientation orientationFromExif(std::uint16_t value)
{
    switch (value) {
    case 2: return Orientation{true, false, false};
    case 3: return Orientation{true, true, false};
    case 4: return Orientation{false, true, false};
    case 5: return Orientation{false, false, true};
    // In a stored picture 4 wide and 3 high, pixel (0, 0) is mirrored to (0, 2), then swapped to
    // (2, 0), the top right corner.
    case 6: return Orientation{false, true, true};
    case 7: return Orientation{true, true, true};
    case 8: return Orientation{true, false, true};
    default: return Orientation{};
    }
}

void TurnedRuns::addRun(const PixelRun& run, std::span<const std::uint8_t> pixels)
{
    PixelRun turned = run;
    if (orientation_.mirrorX) {
        turned.x = storedSizeX_ - 1 - run.x;
        turned.stepX = -run.stepX;
    }
    if (orientation_.mirrorY) {
        turned.y = storedSizeY_ - 1 - run.y;
        turned.stepY = -run.stepY;
    }
    // Swapped last, since both mirrors count in stored sizes.
    if (orientation_.swapAxes) {
        std::swap(turned.x, turned.y);
        std::swap(turned.stepX, turned.stepY);
    }
    upright_.addRun(turned, pixels);
}

}  // namespace kavrilo
