// The eye's blur against the plain sum: every sample the weighted sum of its whole neighbourhood,
// the Gaussian's weights by their formula, and the mirror at the edges done step by step, on
// pictures smaller than the blur's reach too.
#include "perception/sampled_blur.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

// Reflected at each end until it falls inside, the end point repeated.
int mirroredStepByStep(int i, int size)
{
    while (i < 0 || i >= size) {
        i = i < 0 ? -1 - i : 2 * size - 1 - i;
    }
    return i;
}

double plainBlur(const std::vector<float>& picture, int width, int height, int x, int y)
{
    constexpr int RADIUS = SampledBlur::RADIUS;
    double total = 0;
    for (int d = -RADIUS; d <= RADIUS; ++d) {
        total += std::exp(-0.5 * d * d);
    }
    double sum = 0;
    for (int dy = -RADIUS; dy <= RADIUS; ++dy) {
        for (int dx = -RADIUS; dx <= RADIUS; ++dx) {
            const double weight = std::exp(-0.5 * dx * dx) * std::exp(-0.5 * dy * dy) / (total * total);
            sum += weight * picture[static_cast<std::size_t>(mirroredStepByStep(y + dy, height) * width +
                                                             mirroredStepByStep(x + dx, width))];
        }
    }
    return sum;
}

TEST(SampledBlur, IsTheGaussianMirroredAtTheEdgesAtEverySample)
{
    std::mt19937 random(4);
    std::uniform_real_distribution<float> light(0, 1);
    const std::pair<int, int> sizes[] = {{1, 1}, {2, 3}, {3, 9}, {5, 4}, {17, 11}, {40, 13}};
    for (const auto& [width, height] : sizes) {
        for (const int step : {1, 2, 3}) {
            SCOPED_TRACE(testing::Message() << width << " x " << height << ", step " << step);
            std::vector<float> picture(static_cast<std::size_t>(width * height));
            for (float& value : picture) {
                value = light(random);
            }
            SampledBlur blur(width, height, step);
            ASSERT_EQ(blur.samplesAcross(), static_cast<std::size_t>((width + step - 1) / step));
            ASSERT_EQ(blur.samplesDown(), static_cast<std::size_t>((height + step - 1) / step));
            std::vector<float> blurred(blur.samples());
            blur(picture, blurred);
            for (std::size_t t = 0; t < blur.samplesDown(); ++t) {
                for (std::size_t s = 0; s < blur.samplesAcross(); ++s) {
                    const int x = static_cast<int>(s) * step;
                    const int y = static_cast<int>(t) * step;
                    ASSERT_NEAR(blurred[t * blur.samplesAcross() + s], plainBlur(picture, width, height, x, y), 1e-5)
                        << x << ", " << y;
                }
            }
        }
    }
}

}  // namespace
