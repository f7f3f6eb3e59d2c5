#include "view/scale_picture.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kavrilo;

namespace {

// Every pixel a different colour, so that any misplaced copy shows.
RgbPicture numberedPicture(std::uint32_t width, std::uint32_t height)
{
    RgbPicture picture(width, height);
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            picture.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 0x5A});
        }
    }
    return picture;
}

TEST(ScaledWidth, AspectStretchesByEightSeventhsRounded)
{
    struct Case {
        unsigned scale;
        bool aspect;
        std::uint32_t width;
    };
    const Case cases[] = {
        {1, false, 256}, {8, false, 2048}, {1, true, 293}, {2, true, 585}, {7, true, 2048}, {8, true, 2341},
    };
    for (const Case& testCase : cases) {
        EXPECT_EQ(scaledWidth(256, testCase.scale, testCase.aspect), testCase.width) << testCase.scale;
    }
}

TEST(ScalePicture, RepeatsEveryPixelScaleTimesScale)
{
    const RgbPicture source = numberedPicture(256, 3);
    for (unsigned scale = 1; scale <= 8; ++scale) {
        const RgbPicture scaled = scalePicture(source, scale, false);
        ASSERT_EQ(scaled.width, 256 * scale);
        ASSERT_EQ(scaled.height, 3 * scale);
        for (std::uint32_t y = 0; y < scaled.height; ++y) {
            for (std::uint32_t x = 0; x < scaled.width; ++x) {
                ASSERT_EQ(scaled.at(x, y), source.at(x / scale, y / scale)) << scale << ": " << x << ", " << y;
            }
        }
    }
}

// A 512-pixel line spans the glass of a 256-pixel one: with --aspect its lines are twice as high,
// so the picture keeps the shape of the 256-pixel modes' (only with --aspect).
TEST(ScalePicture, AspectShowsTheLinesOfTheWideModesTwiceAsHigh)
{
    const RgbPicture source = numberedPicture(512, 3);
    const RgbPicture scaled = scalePicture(source, 2, true);
    ASSERT_EQ(scaled.width, scaledWidth(512, 2, true));
    ASSERT_EQ(scaled.height, 12u);
    for (std::uint32_t y = 0; y < scaled.height; ++y) {
        ASSERT_EQ(scaled.at(0, y), source.at(0, y / 4)) << y;
    }
    EXPECT_EQ(scalePicture(source, 2, false).height, 6u);
}

TEST(ScalePicture, AspectWidensEverySourceColumnByEightSevenths)
{
    const RgbPicture source = numberedPicture(256, 2);
    const RgbPicture scaled = scalePicture(source, 7, true);  // 7 * 8/7: exactly 8 columns per pixel
    ASSERT_EQ(scaled.width, 2048u);
    ASSERT_EQ(scaled.height, 14u);
    for (std::uint32_t x = 0; x < scaled.width; ++x) {
        ASSERT_EQ(scaled.at(x, 13), source.at(x / 8, 1)) << x;
    }

    // At scale 1 the columns come in runs of one and two, every source column shown, in order.
    const RgbPicture narrow = scalePicture(source, 1, true);
    std::uint32_t expected = 0;
    std::uint32_t run = 0;
    for (std::uint32_t x = 0; x < narrow.width; ++x) {
        const std::uint32_t shown = narrow.at(x, 0).red;
        if (shown != expected) {
            ASSERT_EQ(shown, expected + 1) << x;
            expected = shown;
            run = 0;
        }
        ASSERT_LT(++run, 3u) << x;
    }
    EXPECT_EQ(expected, 255u);
}

}  // namespace
