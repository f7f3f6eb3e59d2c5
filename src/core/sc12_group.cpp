/*
 * Packs and unpacks four luminances with their shared chroma pair, and computes the colours they
 * show. Whole groups and raw bytes both end in yjkColour, so an encoder that calls its parts gets
 * the same levels.
 */
#include "core/sc12_group.h"

#include "core/colour_levels.h"

#include <algorithm>

namespace kavrilo {

namespace {

// The 6-bit two's-complement value whose bits 2-0 and 5-3 are the low bits of two bytes.
std::int32_t chroma(std::uint8_t lowBitsByte, std::uint8_t highBitsByte)
{
    const int bits = ((highBitsByte & 7) << 3) | (lowBitsByte & 7);
    // Values 32..63 stand for the negative half: 63 is -1 and 32 is -32.
    return bits >= 32 ? bits - 64 : bits;
}

std::uint8_t packByte(std::uint8_t y, std::uint32_t lowBits)
{
    return static_cast<std::uint8_t>((y << 3) | (lowBits & 7));
}

}  // namespace

Sc12GroupBytes packSc12Group(const Sc12Group& group)
{
    // Conversion to unsigned wraps modulo 2^32, so the mask leaves the two's-complement bits: -5
    // becomes 59, stored as low bits 3 and high bits 7, which chroma joins to 59 and returns as
    // -5.
    const auto j = static_cast<std::uint32_t>(group.j) & 0x3F;  // 6-bit two's complement
    const auto k = static_cast<std::uint32_t>(group.k) & 0x3F;
    return {packByte(group.y[0], k), packByte(group.y[1], k >> 3), packByte(group.y[2], j),
            packByte(group.y[3], j >> 3)};
}

Sc12Group unpackSc12Group(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes)
{
    Sc12Group group;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        group.y[i] = static_cast<std::uint8_t>(bytes[i] >> 3);
    }
    group.k = chroma(bytes[0], bytes[1]);
    group.j = chroma(bytes[2], bytes[3]);
    return group;
}

std::uint8_t showYjkLevel(int level)
{
    // The limit comes before the cast, as a negative level would turn into a huge unsigned one.
    return showLevel5(static_cast<unsigned>(std::clamp(level, 0, YJK_TOP_LEVEL)));
}

std::uint8_t showYjkBlue(int numerator)
{
    // C++ division truncates toward zero, as the blue formula wants.
    return showYjkLevel(numerator / 4);
}

Colour yjkColour(int y, int j, int k)
{
    // With Y = 10, J = -4, K = 3 the levels are red 6, green 13 and blue 57 / 4 = 14.
    return {showYjkLevel(y + j), showYjkLevel(y + k), showYjkBlue(yjkBlueNumerator(y, j, k))};
}

GroupColours yjkGroupColours(const Sc12Group& group)
{
    GroupColours colours;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        colours[i] = yjkColour(group.y[i], group.j, group.k);
    }
    return colours;
}

GroupColours sc12GroupColours(std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes)
{
    return yjkGroupColours(unpackSc12Group(bytes));
}

}  // namespace kavrilo
