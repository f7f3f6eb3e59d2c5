#include "encode/line/sc12_group_diffusion.h"

#include "core/colour_line.h"
#include "core/sc12_group.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

using namespace kavrilo;

namespace {

std::array<Colour, YJK_GROUP_PIXELS> shownGroup(const OutputLine& line, std::size_t x)
{
    return sc12GroupColours(std::span(line).subspan(x).first<YJK_GROUP_PIXELS>());
}

// A colour that a group can show for all four pixels is shown so, with no error to pass on.
TEST(Sc12GroupDiffusion, ColoursAGroupCanShowStayExactInEveryPixel)
{
    struct Exact {
        int y, j, k;
    };
    for (const Exact exact : {Exact{0, 0, 0}, Exact{31, 0, 0}, Exact{16, 10, -12}, Exact{7, 24, -7},
                              Exact{16, -16, -16}, Exact{20, -20, 11}, Exact{3, 31, -32}}) {
        const Colour colour = yjkColour(exact.y, exact.j, exact.k);
        SCOPED_TRACE(testing::Message() << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue});
        const std::vector<OutputLine> screen =
            encodeScreen(8, LINE_BYTES, 20, [colour](std::uint16_t, std::uint16_t) { return colour; });
        for (const OutputLine& line : screen) {
            for (std::size_t x = 0; x < LINE_BYTES; x += YJK_GROUP_PIXELS) {
                for (const Colour shown : shownGroup(line, x)) {
                    ASSERT_EQ(shown, colour) << "pixel " << x;
                }
            }
        }
    }
}

// Pixels of saturated colours side by side within each group, which no shared chroma can show:
// the error carried stays within what one pixel can miss (the targets are limited to 0..255)
// instead of growing line by line, and the screen still averages to the picture's colour.
TEST(Sc12GroupDiffusion, SaturatedPicturesRunAwayNowhere)
{
    constexpr std::array<Colour, 6> STRIPES = {Colour{255, 0, 0}, {0, 255, 0}, {0, 0, 255},
                                               {255, 255, 255}, {0, 0, 0}, {0, 255, 255}};
    CarriedError carry;
    OutputLine line{};
    std::array<double, 3> shownSum{};
    std::array<double, 3> pictureSum{};
    for (std::uint16_t y = 0; y < 212; ++y) {
        std::array<Colour, LINE_BYTES> colours;
        for (std::uint16_t x = 0; x < LINE_BYTES; ++x) {
            const Colour colour = STRIPES[(x + y / 8) % STRIPES.size()];
            colours[x] = colour;
            pictureSum[0] += colour.red;
            pictureSum[1] += colour.green;
            pictureSum[2] += colour.blue;
        }
        encodeSc12GroupDiffusion(colours, LinePlace{static_cast<std::uint8_t>(y & 1), y == 211}, line, carry);
        for (const CarriedErrorRow& row : carry.rows) {
            for (const FloatColour& error : row) {
                for (const float channel : {error.red, error.green, error.blue}) {
                    ASSERT_LE(std::fabs(channel), 255.f) << "line " << y;
                }
            }
        }
        for (std::size_t x = 0; x < LINE_BYTES; x += YJK_GROUP_PIXELS) {
            for (const Colour shown : shownGroup(line, x)) {
                shownSum[0] += shown.red;
                shownSum[1] += shown.green;
                shownSum[2] += shown.blue;
            }
        }
    }
    const double pixels = 212.0 * LINE_BYTES;
    for (std::size_t channel = 0; channel < 3; ++channel) {
        EXPECT_NEAR(shownSum[channel] / pixels, pictureSum[channel] / pixels, 4.0) << "channel " << channel;
    }
}

// The layout of the screen file: whole groups from the left, the last one padded, and nothing
// behind it, in every line; /Q9 alike.
TEST(Sc12GroupDiffusion, WritesWholeGroupsAndNothingBehindThem)
{
    const std::vector<std::uint8_t> picture =
        BmpBuilder(7, 3, 24)
            .fill([](std::uint32_t x, std::uint32_t y) {
                return Colour{static_cast<std::uint8_t>(40 * x), static_cast<std::uint8_t>(90 * y), 200};
            })
            .bytes();
    for (const std::uint8_t quality : {8, 9}) {
        SCOPED_TRACE(testing::Message() << "/Q" << int{quality});
        const Converted converted = convertToScreenFile(conversionSettings(1, quality), picture);
        ASSERT_EQ(converted.message, "");
        ASSERT_EQ(converted.file.size(), 7U + 3 * LINE_BYTES);
        EXPECT_EQ(std::vector<std::uint8_t>(converted.file.begin(), converted.file.begin() + 7),
                  (std::vector<std::uint8_t>{0xFE, 0x00, 0x00, 0xFF, 0x02, 0x00, 0x00}));
        for (std::size_t y = 0; y < 3; ++y) {
            const auto line = converted.file.begin() + 7 + static_cast<std::ptrdiff_t>(y * LINE_BYTES);
            EXPECT_NE(std::vector<std::uint8_t>(line, line + 8), std::vector<std::uint8_t>(8, 0)) << "line " << y;
            for (std::size_t x = 8; x < LINE_BYTES; ++x) {
                ASSERT_EQ(line[static_cast<std::ptrdiff_t>(x)], 0) << "line " << y << ", byte " << x;
            }
        }
    }
}

}  // namespace
