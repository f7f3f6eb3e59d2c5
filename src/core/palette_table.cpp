/*
 * Packs a 16-colour palette into its two-byte-a-colour table, reads it back, and turns its levels
 * into the colours that a given machine shows. For levels 0..7 the two conversions undo each
 * other.
 */
#include "core/palette_table.h"

namespace kavrilo {

PaletteTableBytes packPaletteTable(const ScreenPalette& palette)
{
    PaletteTableBytes bytes{};
    for (std::size_t c = 0; c < PALETTE_COLOURS; ++c) {
        // The masks keep a level too large from spilling into its neighbour's bits. Red 7, green
        // 3, blue 1 gives 0x71, 0x03.
        bytes[2 * c] = static_cast<std::uint8_t>((palette[c].red & 7) << 4 | (palette[c].blue & 7));
        bytes[2 * c + 1] = static_cast<std::uint8_t>(palette[c].green & 7);
    }
    return bytes;
}

ScreenPalette unpackPaletteTable(std::span<const std::uint8_t, PALETTE_TABLE_BYTES> bytes)
{
    ScreenPalette palette;
    for (std::size_t c = 0; c < PALETTE_COLOURS; ++c) {
        // The shift binds tighter than the mask, so red drops bit 7.
        palette[c] = {static_cast<std::uint8_t>(bytes[2 * c] >> 4 & 7), static_cast<std::uint8_t>(bytes[2 * c + 1] & 7),
                      static_cast<std::uint8_t>(bytes[2 * c] & 7)};
    }
    return palette;
}

Colour paletteColour(const PaletteLevels& levels, Machine machine)
{
    return {showLevel3On(levels.red, machine), showLevel3On(levels.green, machine), showLevel3On(levels.blue, machine)};
}

PaletteColours paletteColours(const ScreenPalette& palette, Machine machine)
{
    PaletteColours colours;
    for (std::size_t c = 0; c < PALETTE_COLOURS; ++c) {
        colours[c] = paletteColour(palette[c], machine);
    }
    return colours;
}

}  // namespace kavrilo
