#include "core/sc8_byte.h"

namespace kavrilo {

std::uint8_t showSc8Level(unsigned level3, Machine machine)
{
    if (machine == Machine::Msx2Plus) {
        return showLevel5((level3 << 2) | (level3 >> 1));
    }
    return showLevel3(level3);
}

Colour sc8Colour(std::uint8_t colourByte, Machine machine)
{
    const Sc8Levels levels = unpackSc8(colourByte);
    return {showSc8Level(levels.red, machine), showSc8Level(levels.green, machine),
            showSc8Level(BLUE_AS_LEVEL3[levels.blue], machine)};
}

}  // namespace kavrilo
