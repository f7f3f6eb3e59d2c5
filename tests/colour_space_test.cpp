// The colour spaces that /Q7 measures in, against published values: the sRGB transfer function
// and CIELAB for the D65 white (as scikit-image and most references compute them, to 0.01).
#include "perception/colour_space.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace kavrilo;

namespace {

TEST(LinearLight, FollowsTheSrgbTransferFunction)
{
    const std::pair<std::uint8_t, float> cases[] = {
        {0, 0.0f}, {5, 0.0015176f}, {10, 0.0030353f}, {128, 0.2158605f}, {200, 0.5775804f}, {255, 1.0f}};
    for (const auto& [sample, light] : cases) {
        EXPECT_NEAR(linearLight(sample), light, 1e-6) << int{sample};
    }
}

TEST(LabOfLinear, GivesTheReferenceValues)
{
    struct Case {
        std::uint8_t red, green, blue;
        Lab lab;
    };
    const Case cases[] = {
        {255, 255, 255, {100, 0, 0}},
        {255, 0, 0, {53.2406, 80.0923, 67.2028}},
        {0, 255, 0, {87.7351, -86.1830, 83.1797}},
        {0, 0, 255, {32.2957, 79.1856, -107.8573}},
        {119, 119, 119, {50.0344, 0, 0}},
        {5, 5, 5, {1.3709, 0, 0}},  // the straight part of the curve near black
        {200, 120, 40, {57.9123, 25.2952, 54.0828}},
    };
    for (const Case& test : cases) {
        const Lab lab = labOfLinear(linearLight(test.red), linearLight(test.green), linearLight(test.blue));
        SCOPED_TRACE(testing::Message() << int{test.red} << ", " << int{test.green} << ", " << int{test.blue});
        EXPECT_NEAR(lab.lightness, test.lab.lightness, 0.01);
        EXPECT_NEAR(lab.a, test.lab.a, 0.01);
        EXPECT_NEAR(lab.b, test.lab.b, 0.01);
    }
}

// The table's steps are fine enough for SCREEN 5's search: on a grid of the cube L* within 0.03 of
// the exact value, a* and b* within 0.25 (the steepest part of the curve, near black, multiplied
// by 500 and 200), and light beyond 0 .. 1 taken as its limit.
TEST(TabledLab, FollowsLabOfLinear)
{
    const TabledLab tabled;
    for (int r = 0; r <= 20; ++r) {
        for (int g = 0; g <= 20; ++g) {
            for (int b = 0; b <= 20; ++b) {
                const float red = static_cast<float>(r * r) / 400;  // denser near black
                const float green = static_cast<float>(g) / 20;
                const float blue = static_cast<float>(b * b * b) / 8000;
                const Lab exact = labOfLinear(red, green, blue);
                const FloatLab lab = tabled(red, green, blue);
                ASSERT_NEAR(lab.lightness, exact.lightness, 0.03) << red << ", " << green << ", " << blue;
                ASSERT_NEAR(lab.a, exact.a, 0.25) << red << ", " << green << ", " << blue;
                ASSERT_NEAR(lab.b, exact.b, 0.25) << red << ", " << green << ", " << blue;
            }
        }
    }
    const FloatLab limited = tabled(1.5f, -0.5f, 0.25f);
    const FloatLab same = tabled(1, 0, 0.25f);
    EXPECT_EQ(limited.lightness, same.lightness);
    EXPECT_EQ(limited.a, same.a);
    EXPECT_EQ(limited.b, same.b);
}

}  // namespace
