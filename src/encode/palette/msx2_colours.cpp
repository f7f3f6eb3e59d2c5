/*
 * Packs and unpacks colour codes, and builds two shared constant tables, each once on its first
 * call; filling the colour table calls tabledLab, so neither needs setting up beforehand.
 */
#include "encode/palette/msx2_colours.h"

namespace kavrilo {

PaletteLevels levelsOfCode(int code)
{
    return {static_cast<std::uint8_t>(code >> 6), static_cast<std::uint8_t>(code >> 3 & 7),
            static_cast<std::uint8_t>(code & 7)};
}

// Each level must be 0 to 7, or its bits run into the next field: 5, 2, 7 gives 320 + 16 + 7 =
// 343.
int codeOf(int red, int green, int blue)
{
    return red << 6 | green << 3 | blue;
}

const TabledLab& tabledLab()
{
    static const TabledLab lab;
    return lab;
}

const std::array<ShownColour, MSX2_COLOURS>& msx2Colours()
{
    static const std::array<ShownColour, MSX2_COLOURS> colours = [] {
        std::array<ShownColour, MSX2_COLOURS> all{};
        for (std::size_t code = 0; code < MSX2_COLOURS; ++code) {
            const Colour shown = paletteColour(levelsOfCode(static_cast<int>(code)), Machine::Msx2);
            const FloatColour light = lightOf(shown);
            all[code] = {shown, light, tabledLab()(light.red, light.green, light.blue)};
        }
        return all;
    }();
    return colours;
}

}  // namespace kavrilo
