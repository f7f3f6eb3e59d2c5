// SCREEN 2 and 4: 256 x 192 pixels in three thirds of 256 characters of 8 x 8. Each character row
// of 8 pixels, a run, has a pattern byte (bit 7 the leftmost pixel; 1 shows the foreground) and a
// colour byte (foreground << 4 | background), so a run shows at most two of the 15 colours; colour 0
// shows the backdrop. The BSAVE file spans the tables from 0 to SC2_LAST_ADDRESS, as MSX-BASIC lays
// them out in video memory:
//
//   0x0000 .. 0x17FF  pattern generator, 8 bytes a character, third t's characters from 2048 t
//   0x1800 .. 0x1AFF  name table: 0..255 in each third, so every character cell has its own pattern
//   0x1B00            SCREEN 2's sprite attributes (sprite mode 1): a Y of 0xD0 ends the list
//   0x1B80 .. 0x1B9F  the palette table (core/palette_table.h), where MSX2-BASIC keeps the palette
//                     of SCREEN 2 and 4 for COLOR=RESTORE; the MSX has no palette and ignores it
//   0x1E00            SCREEN 4's sprite attributes (sprite mode 2, their colours at 0x1C00): a Y of
//                     0xD8 ends the list
//   0x2000 .. 0x37FF  colour table, laid out as the pattern generator
//
// With the names in order, the run of pixels x .. x + 7 (x a multiple of 8) of line y has its
// bytes at 256 (y / 8) + 8 (x / 8) + y % 8 from the start of each table.
#pragma once

#include "core/colour.h"
#include "core/palette_table.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::uint16_t SC2_LINES = 192;
inline constexpr std::uint16_t SC2_RUN_PIXELS = 8;
inline constexpr std::uint16_t SC2_PATTERN_TABLE = 0x0000;
inline constexpr std::uint16_t SC2_NAME_TABLE = 0x1800;
inline constexpr std::uint16_t SC2_NAME_TABLE_BYTES = 768;
inline constexpr std::uint16_t SC2_SPRITE_ATTRIBUTES = 0x1B00;
inline constexpr std::uint16_t SC2_PALETTE_TABLE = 0x1B80;
inline constexpr std::uint16_t SC4_SPRITE_ATTRIBUTES = 0x1E00;
inline constexpr std::uint16_t SC2_COLOUR_TABLE = 0x2000;
inline constexpr std::uint16_t SC2_LAST_ADDRESS = 0x37FF;
inline constexpr std::uint8_t SPRITE_MODE_1_END = 0xD0;
inline constexpr std::uint8_t SPRITE_MODE_2_END = 0xD8;

// The run's place in the pattern generator and the colour table, counted from each table's start.
constexpr std::uint16_t sc2RunOffset(std::uint16_t x, std::uint16_t y)
{
    return static_cast<std::uint16_t>(256 * (y / 8) + 8 * (x / SC2_RUN_PIXELS) + y % 8);
}

struct Sc2Run {
    std::uint8_t pattern = 0;
    std::uint8_t colours = 0;  // foreground << 4 | background
};

// The colour number that pixel i (0 the leftmost) of the run shows.
constexpr std::uint8_t sc2PixelColour(Sc2Run run, unsigned i)
{
    return (run.pattern >> (7 - i) & 1) != 0 ? static_cast<std::uint8_t>(run.colours >> 4)
                                             : static_cast<std::uint8_t>(run.colours & 0xF);
}

// The run at (x, y) of a body from address 0 through SC2_COLOUR_TABLE's end.
Sc2Run sc2RunAt(std::span<const std::uint8_t> body, std::uint16_t x, std::uint16_t y);
void setSc2Run(std::span<std::uint8_t> body, std::uint16_t x, std::uint16_t y, Sc2Run run);

// The name table in order and both sprite lists ended before their first sprite, which hides the
// sprites in either sprite mode; the patterns, colours and palette are left as they are.
void writeSc2Tables(std::span<std::uint8_t> body);

// The TMS9918 and TMS9929 colours as openMSX shows them on its MSX machines (measured from its
// screen, the two processors alike): colour 0 is the backdrop's, black when R#7 is 0 as it is here.
inline constexpr std::array<Colour, PALETTE_COLOURS> TMS9918_COLOURS = {{
    {0, 4, 0}, {0, 4, 0}, {52, 192, 64}, {107, 214, 116}, {83, 88, 221}, {122, 122, 237},
    {184, 97, 72}, {90, 226, 234}, {218, 104, 81}, {254, 139, 116}, {200, 200, 84}, {218, 213, 126},
    {48, 169, 56}, {180, 104, 175}, {198, 208, 197}, {249, 255, 248},
}};

// The palette that an MSX2 starts with, the TMS colours in its 3-bit levels (red, green, blue).
inline constexpr ScreenPalette MSX2_DEFAULT_PALETTE = {{
    {0, 0, 0}, {0, 0, 0}, {1, 6, 1}, {3, 7, 3}, {1, 1, 7}, {2, 3, 7}, {5, 1, 1}, {2, 6, 7},
    {7, 1, 1}, {7, 3, 3}, {6, 6, 1}, {6, 6, 4}, {1, 4, 1}, {6, 2, 5}, {5, 5, 5}, {7, 7, 7},
}};

}  // namespace kavrilo
