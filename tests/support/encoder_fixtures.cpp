/*
 * Builds the pictures that encoder tests start from and the bytes they compare with. Pictures come
 * from a function of the pixel's position, called line by line from the top, and the screen
 * encoder feeds such lines to one encoder in that order. The remaining helpers measure how tinted
 * a set of colours is and lay out an expected file from its lines.
 */
#include "support/encoder_fixtures.h"

#include "encode/line/encode_line.h"
#include "perception/colour_space.h"

#include <algorithm>
#include <cmath>

namespace kavrilo {

ScreenAverages pictureOf(std::uint16_t width, std::uint16_t lines, const std::function<Colour(int x, int y)>& colourAt)
{
    ScreenAverages averages(width, lines);
    for (std::uint16_t y = 0; y < lines; ++y) {
        for (std::uint16_t x = 0; x < width; ++x) {
            averages.line(y)[x] = colourAt(x, y);
        }
    }
    return averages;
}

ScreenAverages flatGreyGroups()
{
    constexpr int GROUPS_A_LINE = 64;
    return pictureOf(256, 4, [](int x, int y) {
        const auto grey = static_cast<std::uint8_t>(y * GROUPS_A_LINE + x / 4);
        return Colour{grey, grey, grey};
    });
}

double meanChroma(std::span<const Colour> colours)
{
    double sum = 0;
    for (const Colour colour : colours) {
        const Lab lab = labOfLinear(linearLight(colour.red), linearLight(colour.green), linearLight(colour.blue));
        sum += std::hypot(lab.a, lab.b);
    }
    // The span must not be empty, as the sum is divided by its size.
    return sum / static_cast<double>(colours.size());
}

std::vector<Colour> uniformColours(Colour colour, std::uint16_t width)
{
    return std::vector<Colour>(width, colour);
}

std::vector<OutputLine> encodeScreen(std::uint8_t quality, std::uint16_t width, std::uint16_t lines,
                                     const std::function<Colour(std::uint16_t x, std::uint16_t y)>& colourAt,
                                     Dither dither)
{
    // One encoder serves the whole screen, because it carries state from each line to the next.
    LineEncoder encoder(quality, dither, lines);
    std::vector<OutputLine> screen;
    for (std::uint16_t y = 0; y < lines; ++y) {
        std::vector<Colour> colours(width);
        for (std::uint16_t x = 0; x < width; ++x) {
            colours[x] = colourAt(x, y);
        }
        screen.push_back(encoder.encode(colours));
    }
    return screen;
}

std::vector<std::uint8_t> expectedScreenFile(const std::vector<std::vector<std::uint8_t>>& lines)
{
    // The last address counts from 0: 212 lines give 54271, or 0xD3FF, stored as FF D3.
    const auto endAddress = static_cast<std::uint16_t>(lines.size() * 256 - 1);
    std::vector<std::uint8_t> file{0xFE, 0x00, 0x00, static_cast<std::uint8_t>(endAddress & 0xFF),
                                   static_cast<std::uint8_t>(endAddress >> 8), 0x00, 0x00};
    for (const std::vector<std::uint8_t>& line : lines) {
        std::vector<std::uint8_t> padded(256, 0x00);
        // A line may have at most 256 bytes, the size of the row it is copied into.
        std::copy(line.begin(), line.end(), padded.begin());
        file.insert(file.end(), padded.begin(), padded.end());
    }
    return file;
}

}  // namespace kavrilo
