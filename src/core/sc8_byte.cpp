/*
 * Widens the 2-bit blue through a table first, so that all three channels pass through the same
 * 3-bit conversion.
 */
#include "core/sc8_byte.h"

namespace kavrilo {

Colour sc8Colour(std::uint8_t colourByte, Machine machine)
{
    const Sc8Levels levels = unpackSc8(colourByte);
    return {showLevel3On(levels.red, machine), showLevel3On(levels.green, machine),
            showLevel3On(BLUE_AS_LEVEL3[levels.blue], machine)};
}

}  // namespace kavrilo
