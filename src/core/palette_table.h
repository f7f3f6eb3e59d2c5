// The palette of SCREEN 5, 10 and 11: 16 colours, each of three 3-bit levels, shown as
// core/colour_levels.h says. The table of the screen file holds it as MSX-BASIC keeps it in video
// memory for COLOR=RESTORE, and as the video processor takes it through its palette port: two
// bytes a colour, colour 0 first,
//
//   byte 0   0RRR0BBB   red level in bits 6-4, blue level in bits 2-0
//   byte 1   00000GGG   green level in bits 2-0
//
// Colour 0 shows the backdrop (the border colour of R#7) instead of its own colour, unless a
// program sets R#8's bit 5 (TP); the picture leaves it out.
#pragma once

#include "core/colour.h"
#include "core/colour_levels.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::size_t PALETTE_COLOURS = 16;
inline constexpr std::size_t PALETTE_TABLE_BYTES = 2 * PALETTE_COLOURS;
// The colours a picture is drawn in, 1 to 15: colour 0 shows the backdrop.
inline constexpr std::size_t PICTURE_COLOURS = PALETTE_COLOURS - 1;

struct PaletteLevels {
    std::uint8_t red = 0;  // 0..7
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const PaletteLevels&, const PaletteLevels&) = default;
};

using ScreenPalette = std::array<PaletteLevels, PALETTE_COLOURS>;
using PaletteTableBytes = std::array<std::uint8_t, PALETTE_TABLE_BYTES>;
using PaletteColours = std::array<Colour, PALETTE_COLOURS>;

PaletteTableBytes packPaletteTable(const ScreenPalette& palette);

// The levels of a table; the bits that hold none are not looked at.
ScreenPalette unpackPaletteTable(std::span<const std::uint8_t, PALETTE_TABLE_BYTES> bytes);

Colour paletteColour(const PaletteLevels& levels, Machine machine);

PaletteColours paletteColours(const ScreenPalette& palette, Machine machine);

}  // namespace kavrilo
