/*
 * Decodes YJK lines four bytes at a time: the chroma pair shared by a group is put together from
 * the low bits of its bytes, then combined with each pixel's own luminance. The picture loop takes
 * the groups side by side, so a line must be a whole number of groups and the bitmap must hold
 * LINE_BYTES bytes for each line.
 */
#include "view/sc12_colours.h"

#include "app/settings.h"
#include "view/colour_levels.h"

#include <algorithm>

namespace {

// The 6-bit two's-complement value whose bits 2-0 and 5-3 are the low bits of two bytes.
int chroma(std::uint8_t lowBitsByte, std::uint8_t highBitsByte)
{
    // Low bits 5 and high bits 7 give 61, which stands for -3.
    const int bits = ((highBitsByte & 7) << 3) | (lowBitsByte & 7);
    return bits >= 32 ? bits - 64 : bits;
}

std::uint8_t showLimited(int level)
{
    // Clamped while still signed: a sum such as 3 - 32 would become a huge number as unsigned.
    return showLevel5(static_cast<unsigned>(std::clamp(level, 0, 31)));
}

}  // namespace

std::array<Colour, SC12_GROUP_PIXELS> sc12GroupColours(std::span<const std::uint8_t, SC12_GROUP_PIXELS> group)
{
    const int k = chroma(group[0], group[1]);
    const int j = chroma(group[2], group[3]);
    std::array<Colour, SC12_GROUP_PIXELS> colours;
    for (std::size_t i = 0; i < SC12_GROUP_PIXELS; ++i) {
        // With y = 10, j = -3 and k = 5, red is 7, green is 15 and blue is 53 / 4 = 13.
        const int y = group[i] >> 3;
        // C++ division truncates toward zero, as the blue formula wants.
        colours[i] = {showLimited(y + j), showLimited(y + k), showLimited((5 * y - 2 * j - k + 2) / 4)};
    }
    return colours;
}

RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap)
{
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    const std::span<const std::uint8_t> bytes(bitmap.bytes);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; x += SC12_GROUP_PIXELS) {
            const auto colours = sc12GroupColours(bytes.subspan(y * LINE_BYTES + x).first<SC12_GROUP_PIXELS>());
            for (std::size_t i = 0; i < SC12_GROUP_PIXELS; ++i) {
                picture.set(x + static_cast<std::uint32_t>(i), y, colours[i]);
            }
        }
    }
    return picture;
}
