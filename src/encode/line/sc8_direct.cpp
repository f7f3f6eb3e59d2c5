/*
 * Shifts each component down to its screen level and packs them: red 255 gives 7, red 31 gives 0.
 */
#include "encode/line/sc8_direct.h"

#include "core/sc8_byte.h"

namespace kavrilo {

void encodeSc8Direct(std::span<const Colour> colours, OutputLine& line)
{
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const Colour colour = colours[x];
        line[x] = packSc8(colour.red >> 5, colour.green >> 5, colour.blue >> 6);
    }
}

}  // namespace kavrilo
