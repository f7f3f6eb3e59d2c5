// The SCREEN 10 and 11 group (YJK with YAE, an MSX2+ with R#25 = 0x18): the groups of four
// pixels of SCREEN 12 (core/sc12_group.h), each byte with its attribute A in bit 3. The two
// screens share the bitmap; MSX-BASIC's drawing commands differ between them, not the picture.
//
//   byte  bits 7-4                       bit 3  bits 2-0
//   0     Y bits 4-1, or palette colour  A      K bits 2-0
//   1     Y bits 4-1, or palette colour  A      K bits 5-3
//   2     Y bits 4-1, or palette colour  A      J bits 2-0
//   3     Y bits 4-1, or palette colour  A      J bits 5-3
//
// A = 0: the pixel is YJK as in SCREEN 12, its Y the bits 7-3 with A as the lowest bit, so an
// even Y, 0..30. A = 1: the pixel shows the palette colour of bits 7-4 (core/palette_table.h).
// The group's J and K hold whatever its pixels are.
#pragma once

#include "core/palette_table.h"
#include "core/sc12_group.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::int8_t YJK_PIXEL = -1;

struct Sc10Group {
    Sc12Group yjk;  // y[i] for the pixels of A = 0, even
    std::array<std::int8_t, YJK_GROUP_PIXELS> paletteColour{YJK_PIXEL, YJK_PIXEL, YJK_PIXEL, YJK_PIXEL};  // 0..15: A = 1

    friend bool operator==(const Sc10Group&, const Sc10Group&) = default;
};

// A YJK pixel's Y loses its lowest bit, the place of A.
Sc12GroupBytes packSc10Group(const Sc10Group& group);

Sc10Group unpackSc10Group(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes);

// The colours the four bytes show, palette colours from `palette` (the MSX2+ colours of the
// screen's palette).
GroupColours sc10GroupColours(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes, const PaletteColours& palette);

}  // namespace kavrilo
