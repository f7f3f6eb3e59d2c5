/*
 * Cuts each component to a fine level, then halves it to a screen level, rounding up or down by
 * the pixel's place in a checkerboard.
 */
#include "encode/line/sc8_pseudo.h"

#include "core/sc8_byte.h"

namespace kavrilo {

namespace {

// The high byte of the 16-bit product: 0..levels - 1 for a component of 0..255.
std::uint8_t fineLevel(std::uint8_t component, std::uint8_t levels)
{
    // The largest product, 255 * 15 = 3825, gives 14, so the result stays below levels.
    return static_cast<std::uint8_t>((component * levels) >> 8);
}

// The top fine levels, 14 and 6, give 7 and 3, so rounding up never leaves the range packSc8
// takes.
std::uint8_t roundedUp(std::uint8_t fine)
{
    return static_cast<std::uint8_t>((fine + 1) >> 1);
}

std::uint8_t roundedDown(std::uint8_t fine)
{
    return static_cast<std::uint8_t>(fine >> 1);
}

}  // namespace

void encodeSc8Pseudo(std::span<const Colour> colours, std::uint8_t lineParity, OutputLine& line)
{
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const Colour colour = colours[x];
        const std::uint8_t redFine = fineLevel(colour.red, 15);
        const std::uint8_t greenFine = fineLevel(colour.green, 15);
        const std::uint8_t blueFine = fineLevel(colour.blue, 7);
        const bool oddSquare = ((lineParity + x) & 1) != 0;
        if (oddSquare) {
            line[x] = packSc8(roundedUp(redFine), roundedDown(greenFine), roundedUp(blueFine));
        } else {
            line[x] = packSc8(roundedDown(redFine), roundedUp(greenFine), roundedDown(blueFine));
        }
    }
}

}  // namespace kavrilo
