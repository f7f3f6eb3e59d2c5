#include "perception/s_cielab.h"

#include "perception/colour_space.h"
#include "perception/matrix3.h"
#include "perception/reflected.h"

#include <algorithm>
#include <cmath>

namespace kavrilo {

namespace {

// XYZ to the opponent space; fromOpponent() back.
constexpr Matrix3 TO_OPPONENT = {{
    {0.279, 0.72, -0.107},
    {-0.449, 0.29, -0.077},
    {0.086, -0.59, 0.501},
}};

const Matrix3& fromOpponent()
{
    static const Matrix3 matrix = inverse(TO_OPPONENT);
    return matrix;
}

// Point i of a line of size points, reflected, for i from -radius to size + radius - 1, at
// [i + radius]: looked up at every tap instead of worked out there, which took most of the time.
std::vector<int> reflectedPoints(int size, int radius)
{
    std::vector<int> points;
    for (int i = -radius; i < size + radius; ++i) {
        points.push_back(reflected(i, size));
    }
    return points;
}

// One channel of a picture filtered: the sum of its Gaussians, each along the lines, then down.
std::vector<double> filtered(const std::vector<double>& plane, int width, int height, const ChannelFilter& filter)
{
    const int radius = filter.radius;
    const std::vector<int> columns = reflectedPoints(width, radius);
    const std::vector<int> rows = reflectedPoints(height, radius);
    std::vector<double> result(plane.size(), 0.0);
    std::vector<double> along(plane.size());
    for (const SampledGaussian& gaussian : filter.gaussians) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                double sum = 0;
                for (int d = -radius; d <= radius; ++d) {
                    sum += gaussian.taps[static_cast<std::size_t>(d + radius)] *
                           plane[static_cast<std::size_t>(y * width + columns[static_cast<std::size_t>(x + d + radius)])];
                }
                along[static_cast<std::size_t>(y * width + x)] = sum;
            }
        }
        // Down a whole line at a time, each point's sum still taken in the order of its taps, so
        // that the sums are the same to the last bit as one point at a time.
        std::vector<double> sums(static_cast<std::size_t>(width));
        for (int y = 0; y < height; ++y) {
            std::fill(sums.begin(), sums.end(), 0.0);
            for (int d = -radius; d <= radius; ++d) {
                const double tap = gaussian.taps[static_cast<std::size_t>(d + radius)];
                const double* line = &along[static_cast<std::size_t>(rows[static_cast<std::size_t>(y + d + radius)] * width)];
                for (int x = 0; x < width; ++x) {
                    sums[static_cast<std::size_t>(x)] += tap * line[x];
                }
            }
            for (int x = 0; x < width; ++x) {
                result[static_cast<std::size_t>(y * width + x)] += gaussian.share * sums[static_cast<std::size_t>(x)];
            }
        }
    }
    return result;
}

// The picture as the eye sees it, in CIELAB.
std::vector<Lab> seenLab(std::span<const FloatColour> picture, int width, int height,
                         const std::array<ChannelFilter, OPPONENT_CHANNELS>& filters)
{
    std::array<std::vector<double>, OPPONENT_CHANNELS> planes;
    for (std::vector<double>& plane : planes) {
        plane.resize(picture.size());
    }
    for (std::size_t i = 0; i < picture.size(); ++i) {
        const Opponent opponent = opponentOfLinear(picture[i]);
        planes[0][i] = opponent.luminance;
        planes[1][i] = opponent.redGreen;
        planes[2][i] = opponent.blueYellow;
    }
    for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
        planes[c] = filtered(planes[c], width, height, filters[c]);
    }
    std::vector<Lab> lab(picture.size());
    for (std::size_t i = 0; i < picture.size(); ++i) {
        lab[i] = labOfOpponent({planes[0][i], planes[1][i], planes[2][i]});
    }
    return lab;
}

std::array<double, 3> xyzOfOpponent(const Opponent& opponent)
{
    const auto& back = fromOpponent();
    std::array<double, 3> xyz{};
    for (std::size_t row = 0; row < 3; ++row) {
        xyz[row] = back[row][0] * opponent.luminance + back[row][1] * opponent.redGreen + back[row][2] * opponent.blueYellow;
    }
    return xyz;
}

}  // namespace

Opponent opponentOfLinear(const FloatColour& light)
{
    std::array<double, 3> xyz{};
    for (std::size_t row = 0; row < 3; ++row) {
        xyz[row] = TO_XYZ[row][0] * light.red + TO_XYZ[row][1] * light.green + TO_XYZ[row][2] * light.blue;
    }
    const auto opponent = [&](std::size_t row) {
        return TO_OPPONENT[row][0] * xyz[0] + TO_OPPONENT[row][1] * xyz[1] + TO_OPPONENT[row][2] * xyz[2];
    };
    return {opponent(0), opponent(1), opponent(2)};
}

Lab labOfOpponent(const Opponent& opponent)
{
    const std::array<double, 3> xyz = xyzOfOpponent(opponent);
    return labOfXyz(xyz[0], xyz[1], xyz[2]);
}

FloatColour linearOfOpponent(const Opponent& opponent)
{
    static const Matrix3 toLinear = inverse(TO_XYZ);
    const std::array<double, 3> xyz = xyzOfOpponent(opponent);
    const auto channel = [&](std::size_t row) {
        return static_cast<float>(toLinear[row][0] * xyz[0] + toLinear[row][1] * xyz[1] + toLinear[row][2] * xyz[2]);
    };
    return {channel(0), channel(1), channel(2)};
}

double ChannelFilter::at(int dx, int dy) const
{
    double sum = 0;
    for (const SampledGaussian& gaussian : gaussians) {
        sum += gaussian.share * gaussian.taps[static_cast<std::size_t>(dx + radius)] *
               gaussian.taps[static_cast<std::size_t>(dy + radius)];
    }
    return sum;
}

std::array<ChannelFilter, OPPONENT_CHANNELS> opponentFilters(double pixelsPerDegree)
{
    const int radius = static_cast<int>(std::ceil(pixelsPerDegree / 2));
    std::array<ChannelFilter, OPPONENT_CHANNELS> filters;
    for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
        double weights = 0;
        for (const SpreadGaussian& gaussian : OPPONENT_FILTERS[c]) {
            weights += gaussian.weight;
        }
        filters[c].radius = radius;
        for (const SpreadGaussian& gaussian : OPPONENT_FILTERS[c]) {
            const double spread = gaussian.spread * pixelsPerDegree;
            std::vector<double> taps(static_cast<std::size_t>(2 * radius + 1));
            double sum = 0;
            for (int d = -radius; d <= radius; ++d) {
                taps[static_cast<std::size_t>(d + radius)] = std::exp(-(d * d) / (spread * spread));
                sum += taps[static_cast<std::size_t>(d + radius)];
            }
            // exp(-(x^2 + y^2) / s^2) = exp(-x^2 / s^2) exp(-y^2 / s^2): the square's sum is the
            // square of the line's, so taps that sum to 1 make a Gaussian that sums to 1.
            for (double& tap : taps) {
                tap /= sum;
            }
            filters[c].gaussians.push_back({gaussian.weight / weights, std::move(taps)});
        }
    }
    return filters;
}

double scielabDistance(std::span<const FloatColour> reference, std::span<const FloatColour> shown, int width, int height,
                       double pixelsPerDegree)
{
    const auto filters = opponentFilters(pixelsPerDegree);
    const std::vector<Lab> seenReference = seenLab(reference, width, height, filters);
    const std::vector<Lab> seenShown = seenLab(shown, width, height, filters);
    double sum = 0;
    for (std::size_t i = 0; i < seenReference.size(); ++i) {
        sum += std::sqrt(squaredDistance(seenReference[i], seenShown[i]));
    }
    return seenReference.empty() ? 0 : sum / static_cast<double>(seenReference.size());
}

}  // namespace kavrilo
