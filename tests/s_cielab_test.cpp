// S-CIELAB against a straightforward form of its definition: each channel's filter built in two
// directions at once from the formula, the reflection done step by step, the way back from the
// opponent space solved for each pixel; and the properties that the searches lean on.
#include "perception/colour_space.h"
#include "perception/s_cielab.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

using Matrix = std::array<std::array<double, 3>, 3>;

constexpr Matrix SRGB_TO_XYZ = {{{0.4124564, 0.3575761, 0.1804375},
                                 {0.2126729, 0.7151522, 0.0721750},
                                 {0.0193339, 0.1191920, 0.9503041}}};
constexpr Matrix XYZ_TO_OPPONENT = {{{0.279, 0.72, -0.107}, {-0.449, 0.29, -0.077}, {0.086, -0.59, 0.501}}};

std::array<double, 3> times(const Matrix& m, const std::array<double, 3>& v)
{
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// m x = v by Gaussian elimination with the largest pivot.
std::array<double, 3> solved(Matrix m, std::array<double, 3> v)
{
    for (std::size_t column = 0; column < 3; ++column) {
        std::size_t pivot = column;
        for (std::size_t row = column + 1; row < 3; ++row) {
            if (std::abs(m[row][column]) > std::abs(m[pivot][column])) {
                pivot = row;
            }
        }
        std::swap(m[column], m[pivot]);
        std::swap(v[column], v[pivot]);
        for (std::size_t row = column + 1; row < 3; ++row) {
            const double factor = m[row][column] / m[column][column];
            for (std::size_t k = column; k < 3; ++k) {
                m[row][k] -= factor * m[column][k];
            }
            v[row] -= factor * v[column];
        }
    }
    std::array<double, 3> x{};
    for (std::size_t row = 3; row-- > 0;) {
        double rest = v[row];
        for (std::size_t k = row + 1; k < 3; ++k) {
            rest -= m[row][k] * x[k];
        }
        x[row] = rest / m[row][row];
    }
    return x;
}

int reflectedStepByStep(int i, int size)
{
    while (i < 0 || i >= size) {
        i = i < 0 ? -1 - i : 2 * size - 1 - i;
    }
    return i;
}

// The filter of channel c in two directions, (2 radius + 1)^2 weights.
std::vector<double> plainKernel(std::size_t c, double pixelsPerDegree, int radius)
{
    const int side = 2 * radius + 1;
    std::vector<double> kernel(static_cast<std::size_t>(side * side), 0.0);
    double weights = 0;
    for (const SpreadGaussian& gaussian : OPPONENT_FILTERS[c]) {
        const double s = gaussian.spread * pixelsPerDegree;
        std::vector<double> one(kernel.size());
        double sum = 0;
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                const double value = std::exp(-(dx * dx + dy * dy) / (s * s));
                one[static_cast<std::size_t>((dy + radius) * side + dx + radius)] = value;
                sum += value;
            }
        }
        for (std::size_t i = 0; i < kernel.size(); ++i) {
            kernel[i] += gaussian.weight * one[i] / sum;
        }
        weights += gaussian.weight;
    }
    for (double& weight : kernel) {
        weight /= weights;
    }
    return kernel;
}

double plainScielab(const std::vector<FloatColour>& reference, const std::vector<FloatColour>& shown, int width,
                    int height, double pixelsPerDegree)
{
    const int radius = static_cast<int>(std::ceil(pixelsPerDegree / 2));
    const int side = 2 * radius + 1;
    const auto opponentPlanes = [&](const std::vector<FloatColour>& picture) {
        std::vector<std::array<double, 3>> planes;
        for (const FloatColour& light : picture) {
            planes.push_back(times(XYZ_TO_OPPONENT, times(SRGB_TO_XYZ, {light.red, light.green, light.blue})));
        }
        return planes;
    };
    const auto seen = [&](const std::vector<FloatColour>& picture) {
        const std::vector<std::array<double, 3>> planes = opponentPlanes(picture);
        std::vector<Lab> lab;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                std::array<double, 3> opponent{};
                for (std::size_t c = 0; c < 3; ++c) {
                    const std::vector<double> kernel = plainKernel(c, pixelsPerDegree, radius);
                    for (int dy = -radius; dy <= radius; ++dy) {
                        for (int dx = -radius; dx <= radius; ++dx) {
                            const int at = reflectedStepByStep(y + dy, height) * width + reflectedStepByStep(x + dx, width);
                            opponent[c] += kernel[static_cast<std::size_t>((dy + radius) * side + dx + radius)] *
                                           planes[static_cast<std::size_t>(at)][c];
                        }
                    }
                }
                const std::array<double, 3> xyz = solved(XYZ_TO_OPPONENT, opponent);
                lab.push_back(labOfXyz(xyz[0], xyz[1], xyz[2]));
            }
        }
        return lab;
    };
    const std::vector<Lab> one = seen(reference);
    const std::vector<Lab> two = seen(shown);
    double sum = 0;
    for (std::size_t i = 0; i < one.size(); ++i) {
        sum += std::sqrt(squaredDistance(one[i], two[i]));
    }
    return sum / static_cast<double>(one.size());
}

std::vector<FloatColour> randomPicture(std::size_t pixels, unsigned seed)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> unit(0, 1);
    std::vector<FloatColour> picture(pixels);
    for (FloatColour& light : picture) {
        light = {unit(random), unit(random), unit(random)};
    }
    return picture;
}

std::vector<FloatColour> flat(std::size_t pixels, FloatColour light)
{
    return std::vector<FloatColour>(pixels, light);
}

double plainDeltaE(FloatColour one, FloatColour two)
{
    return std::sqrt(squaredDistance(labOfLinear(one.red, one.green, one.blue), labOfLinear(two.red, two.green, two.blue)));
}

// Stripes one pixel wide of two colours.
std::vector<FloatColour> stripes(int width, int height, FloatColour one, FloatColour two)
{
    std::vector<FloatColour> picture;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            picture.push_back(x % 2 == 0 ? one : two);
        }
    }
    return picture;
}

}  // namespace

TEST(Scielab, AgreesWithTheDefinitionAtAnyDistance)
{
    // 9 x 7 pixels: at 20 pixels a degree the filter's radius of 10 reaches past the picture, so
    // the reflection folds more than once.
    constexpr int WIDTH = 9;
    constexpr int HEIGHT = 7;
    const std::vector<FloatColour> reference = randomPicture(WIDTH * HEIGHT, 1);
    const std::vector<FloatColour> shown = randomPicture(WIDTH * HEIGHT, 2);
    for (const double pixelsPerDegree : {3.0, 10.0, 20.0}) {
        EXPECT_NEAR(scielabDistance(reference, shown, WIDTH, HEIGHT, pixelsPerDegree),
                    plainScielab(reference, shown, WIDTH, HEIGHT, pixelsPerDegree), 1e-9)
            << pixelsPerDegree;
    }
}

TEST(Scielab, IdenticalPicturesAreNoDistanceApart)
{
    const std::vector<FloatColour> picture = randomPicture(12 * 10, 3);
    EXPECT_EQ(scielabDistance(picture, picture, 12, 10, 10), 0);
}

TEST(Scielab, AFlatChangeCostsItsCielabDifference)
{
    const struct {
        FloatColour one;
        FloatColour two;
    } cases[] = {
        {{0.2f, 0.2f, 0.2f}, {0.25f, 0.2f, 0.2f}},
        {{0, 0, 0.05f}, {0.01f, 0.02f, 0.05f}},
        {{0.9f, 0.8f, 0.1f}, {0.3f, 0.8f, 0.6f}},
    };
    for (const auto& [one, two] : cases) {
        for (const double pixelsPerDegree : {10.0, 20.0}) {
            EXPECT_NEAR(scielabDistance(flat(30, one), flat(30, two), 6, 5, pixelsPerDegree), plainDeltaE(one, two), 1e-9);
        }
    }
}

TEST(Scielab, LuminanceIsBlurredLessThanColour)
{
    // Stripes of a light and a dark grey, and of a red and a green of about the same luminance,
    // each against the flat colour of their mean light: of each one's plain CIELAB difference the
    // eye keeps much more of the light stripes'.
    constexpr int WIDTH = 24;
    constexpr int HEIGHT = 16;
    const FloatColour light{0.4f, 0.4f, 0.4f};
    const FloatColour dark{0.1f, 0.1f, 0.1f};
    const FloatColour red{0.5f, 0.1f, 0.1f};
    const FloatColour green{0.05f, 0.3f, 0.05f};
    const auto kept = [&](FloatColour one, FloatColour two) {
        const FloatColour mean{(one.red + two.red) / 2, (one.green + two.green) / 2, (one.blue + two.blue) / 2};
        return scielabDistance(flat(WIDTH * HEIGHT, mean), stripes(WIDTH, HEIGHT, one, two), WIDTH, HEIGHT, 10) /
               ((plainDeltaE(one, mean) + plainDeltaE(two, mean)) / 2);
    };
    EXPECT_GT(kept(light, dark), 3 * kept(red, green));
}

TEST(Scielab, AgreesWithTheBenchmarksOwnForm)
{
    // bench/quality.py computes S-CIELAB itself in numpy; its figures for these two pictures, from
    //   cd bench && python3 -c "import numpy as np, quality as q; y, x = np.mgrid[0:12, 0:16];
    //   r = np.stack([(x*37+y*11)%256, (x*5+y*71)%256, (x*y*13)%256], -1);
    //   s = np.stack([(x*3+y*29+50)%256, (x*41+y*7)%256, (x*17+y*19+100)%256], -1);
    //   print([q.scielab(r, s, d) for d in (10, 20)])"
    // must stay those of this one, or the benchmark measures something else than the searches.
    constexpr int WIDTH = 16;
    constexpr int HEIGHT = 12;
    std::vector<FloatColour> reference;
    std::vector<FloatColour> shown;
    const auto light = [](int red, int green, int blue) {
        return FloatColour{linearLight(static_cast<std::uint8_t>(red % 256)), linearLight(static_cast<std::uint8_t>(green % 256)),
                           linearLight(static_cast<std::uint8_t>(blue % 256))};
    };
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            reference.push_back(light(x * 37 + y * 11, x * 5 + y * 71, x * y * 13));
            shown.push_back(light(x * 3 + y * 29 + 50, x * 41 + y * 7, x * 17 + y * 19 + 100));
        }
    }
    EXPECT_NEAR(scielabDistance(reference, shown, WIDTH, HEIGHT, 10), 90.3070453142, 1e-5);
    EXPECT_NEAR(scielabDistance(reference, shown, WIDTH, HEIGHT, 20), 53.5498557048, 1e-5);
}
