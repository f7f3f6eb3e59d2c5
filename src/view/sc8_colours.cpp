/*
 * Splits each bitmap byte into green, red and blue levels and widens them as the machine does,
 * each pixel independently of its neighbours.
 */
#include "view/sc8_colours.h"

#include "app/settings.h"
#include "view/colour_levels.h"

#include <array>

namespace {

constexpr std::array<unsigned, 4> BLUE_AS_LEVEL3 = {0, 2, 4, 7};

std::uint8_t showLevel(unsigned level3, Machine machine)
{
    if (machine == Machine::Msx2Plus) {
        // The top bits are repeated below, so 0 stays 0 and 7 reaches the full 31; 5 becomes 22.
        return showLevel5((level3 << 2) | (level3 >> 1));
    }
    return showLevel3(level3);
}

}  // namespace

Colour sc8Colour(std::uint8_t colourByte, Machine machine)
{
    // The byte 0xB6 gives green 5, red 5 and blue 2, which the table turns into level 4.
    const unsigned green = colourByte >> 5;
    const unsigned red = (colourByte >> 2) & 7;
    const unsigned blue = BLUE_AS_LEVEL3[colourByte & 3];
    return {showLevel(red, machine), showLevel(green, machine), showLevel(blue, machine)};
}

RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine)
{
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            picture.set(x, y, sc8Colour(bitmap.bytes[y * LINE_BYTES + x], machine));
        }
    }
    return picture;
}
