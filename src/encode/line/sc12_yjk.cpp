// The YJK group: working values of each pixel, the shared chroma and the /Q5 and /Q6 luminance
// adjustment.
#include "encode/line/sc12_yjk.h"

#include "core/colour_line.h"
#include "encode/line/sc12_line.h"

#include <algorithm>

namespace kavrilo {

namespace {

struct YjkPixel {
    std::int32_t y = 0;
    std::int32_t dr = 0;
    std::int32_t dg = 0;
    std::int32_t br = 0;
};

using GroupPixels = std::array<YjkPixel, YJK_GROUP_PIXELS>;

// Each term is divided on its own, so white has y = 63 + 31 + 127 = 221, not 223.
YjkPixel yjkPixel(Colour colour)
{
    const std::int32_t r = colour.red;
    const std::int32_t g = colour.green;
    const std::int32_t b = colour.blue;
    const std::int32_t y = r / 4 + g / 8 + b / 2;
    return YjkPixel{y, r - y, g - y, r / 4 + g / 2 + b / 8};
}

// The sums are often negative: integer division truncates them toward zero (-347 / 32 is -10),
// where a shift would give -11.
void plainChroma(const GroupPixels& pixels, YjkGroup& group)
{
    std::int32_t sumDr = 0;
    std::int32_t sumDg = 0;
    for (const YjkPixel& pixel : pixels) {
        sumDr += pixel.dr;
        sumDg += pixel.dg;
    }
    group.j = sumDr / 32;
    group.k = sumDg / 32;
}

// /Q6: brighter pixels pull the shared chroma towards their own. The weight br + 64 keeps a
// black pixel in the mean; the weighted sums reach beyond 16 bits (2 x 192 x 127 = 48768).
void weightedChroma(const GroupPixels& pixels, YjkGroup& group)
{
    std::int32_t totalWeight = 0;
    std::int32_t weightedDr = 0;
    std::int32_t weightedDg = 0;
    for (const YjkPixel& pixel : pixels) {
        const std::int32_t weight = pixel.br + 64;
        totalWeight += weight;
        weightedDr += pixel.dr * weight;
        weightedDg += pixel.dg * weight;
    }
    group.j = weightedDr / (8 * totalWeight);
    group.k = weightedDg / (8 * totalWeight);
}

// /Q5 and /Q6: 8 J + 4 and 8 K + 4 are the shared chroma back on the scale of dr and dg, at the
// middle of its step. The pixel's own differences against them move its y by 10/41 of the red
// error plus 23/41 of the green one: a pixel with less red and green than the group shows is
// made darker, one with more is made brighter.
void adjustLuminance(const GroupPixels& pixels, YjkGroup& group)
{
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::int32_t redError = pixels[i].dr - (8 * group.j + 4);
        const std::int32_t greenError = pixels[i].dg - (8 * group.k + 4);
        const std::int32_t d = 10 * redError + 23 * greenError;
        group.y[i] = std::clamp(pixels[i].y + d / 41, 0, 255);
    }
}

// The 5-bit Y of each pixel is the top of its 8-bit y.
Sc12Group packedForm(const YjkGroup& group)
{
    Sc12Group packed;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        packed.y[i] = static_cast<std::uint8_t>(group.y[i] >> 3);
    }
    packed.j = group.j;
    packed.k = group.k;
    return packed;
}

}  // namespace

YjkGroup computeYjkGroup(std::uint8_t quality, const std::array<Colour, YJK_GROUP_PIXELS>& colours)
{
    GroupPixels pixels;
    YjkGroup group;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = yjkPixel(colours[i]);
        group.y[i] = pixels[i].y;
    }
    if (quality == 6) {
        weightedChroma(pixels, group);
    } else {
        plainChroma(pixels, group);
    }
    // With 8-bit averages J and K stay within -19..24 and -23..28; the limit guards the format.
    group.j = std::clamp(group.j, YJK_CHROMA_LOW, YJK_CHROMA_HIGH);
    group.k = std::clamp(group.k, YJK_CHROMA_LOW, YJK_CHROMA_HIGH);
    if (quality == 5 || quality == 6) {
        adjustLuminance(pixels, group);
    }
    return group;
}

void encodeSc12Yjk(std::uint8_t quality, std::span<const Colour> colours, OutputLine& line)
{
    for (std::uint16_t x = 0; x < colours.size(); x += YJK_GROUP_PIXELS) {
        storeGroup(packedForm(computeYjkGroup(quality, groupAt(colours, x))), line, x);
    }
}

}  // namespace kavrilo
