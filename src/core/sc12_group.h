// The SCREEN 12 (YJK) group of the MSX2+ video processor. The line is cut into groups of four
// neighbouring pixels: each pixel keeps its own 5-bit luminance Y, the four share one chroma
// pair, J (red difference) and K (green difference), each -32..31 as 6-bit two's complement.
// Group n is bytes 4n to 4n+3, pixel i of the group in byte 4n+i:
//
//   byte  bits 7-3         bits 2-0
//   0     Y of pixel 0     K bits 2-0
//   1     Y of pixel 1     K bits 5-3
//   2     Y of pixel 2     J bits 2-0
//   3     Y of pixel 3     J bits 5-3
//
// Each pixel shows R = Y + J, G = Y + K, B = (5Y - 2J - K + 2) / 4 (truncated toward zero),
// each limited to 0..31, as 5-bit levels.
#pragma once

#include "core/colour.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::size_t YJK_GROUP_PIXELS = 4;
inline constexpr int YJK_CHROMA_LOW = -32;  // J and K, 6-bit two's complement
inline constexpr int YJK_CHROMA_HIGH = 31;
inline constexpr int YJK_TOP_LEVEL = 31;  // of Y, and of each channel that the machine shows

using Sc12GroupBytes = std::array<std::uint8_t, YJK_GROUP_PIXELS>;
using GroupColours = std::array<Colour, YJK_GROUP_PIXELS>;

struct Sc12Group {
    std::array<std::uint8_t, YJK_GROUP_PIXELS> y{};  // 0..31
    std::int32_t j = 0;                              // -32..31
    std::int32_t k = 0;                              // -32..31

    friend bool operator==(const Sc12Group&, const Sc12Group&) = default;
};

Sc12GroupBytes packSc12Group(const Sc12Group& group);

Sc12Group unpackSc12Group(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes);

// The colour of one pixel of luminance y in a group of chroma j and k.
Colour yjkColour(int y, int j, int k);

// The parts of yjkColour, for encoders that search the levels: the value shown for a 5-bit level
// before its limit to 0..31 (red Y + J, green Y + K), and blue through the numerator of its
// division by 4.
std::uint8_t showYjkLevel(int level);

constexpr int yjkBlueNumerator(int y, int j, int k)
{
    return 5 * y - 2 * j - k + 2;
}

std::uint8_t showYjkBlue(int numerator);

// The colours of a group's four pixels, from the group or from its bytes.
GroupColours yjkGroupColours(const Sc12Group& group);

GroupColours sc12GroupColours(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes);

}  // namespace kavrilo
