/*
 * Tabulates the linear light and the CIELAB colour of all 256 SCREEN 8 bytes once, so that later
 * lookups convert only the colour asked about.
 */
#include "encode/palette/sc8_machine_palette.h"

#include "core/sc8_byte.h"

#include <cstddef>

namespace kavrilo {

namespace {

std::array<FloatColour, 256> shownLight()
{
    std::array<FloatColour, 256> light;
    // The counter is wider than a byte, since a std::uint8_t would wrap before it reached 256.
    for (std::size_t byte = 0; byte < 256; ++byte) {
        light[byte] = lightOf(sc8Colour(static_cast<std::uint8_t>(byte), Machine::Msx2));
    }
    return light;
}

std::array<Lab, 256> labsOf(const std::array<FloatColour, 256>& light)
{
    std::array<Lab, 256> labs;
    for (std::size_t byte = 0; byte < 256; ++byte) {
        labs[byte] = labOfLinear(light[byte].red, light[byte].green, light[byte].blue);
    }
    return labs;
}

}  // namespace

Sc8MachinePalette::Sc8MachinePalette() : light_(shownLight()), nearest_(labsOf(light_)) {}

const Sc8MachinePalette& sc8MachinePalette()
{
    static const Sc8MachinePalette palette;
    return palette;
}

}  // namespace kavrilo
