/*
 * Builds the tables of a quadratic error measure and applies its filters to whole planes. The
 * constructor derives metric_ by differencing the Lab conversion at a mid grey and fetches the
 * filters of both distances. From these it makes mixed_, how the gradient moves around a changed
 * pixel, and centre_, the same at the pixel itself. The other methods only read these tables:
 * filter yields the planes from which a gradient is summed, and flatStep turns summed gradients
 * into a colour step.
 */
#include "perception/seen_error.h"

#include "perception/colour_space.h"

#include <cmath>

namespace kavrilo {

namespace {

constexpr double MID_GREY = 0.2;

// The slope of CIELAB's curve of Y, straight near black.
double lightnessSlope(double luminance)
{
    constexpr double EPSILON = 216.0 / 24389;
    constexpr double KAPPA = 24389.0 / 27;
    // Both branches leave out the factor 116 of L*, which cancels in weightOf's ratio. They meet
    // at EPSILON, where each gives about 7.787, so the weight does not jump there.
    return luminance > EPSILON ? std::pow(luminance, -2.0 / 3) / 3 : KAPPA / 116;
}

double& channelOf(Opponent& opponent, std::size_t c)
{
    return c == 0 ? opponent.luminance : c == 1 ? opponent.redGreen : opponent.blueYellow;
}

Matrix3 metricAtMidGrey()
{
    constexpr double STEP = 1e-5;
    constexpr auto GREY = static_cast<float>(MID_GREY);
    const Opponent grey = opponentOfLinear({GREY, GREY, GREY});
    Matrix3 jacobian{};  // [L*, a*, b*][channel]
    for (std::size_t c = 0; c < 3; ++c) {
        Opponent up = grey;
        Opponent down = grey;
        // One channel moves at a time, up and down by the same amount, so the second-order terms
        // of the curve cancel in the difference.
        channelOf(up, c) += STEP;
        channelOf(down, c) -= STEP;
        const Lab one = labOfOpponent(up);
        const Lab two = labOfOpponent(down);
        jacobian[0][c] = (one.lightness - two.lightness) / (2 * STEP);
        jacobian[1][c] = (one.a - two.a) / (2 * STEP);
        jacobian[2][c] = (one.b - two.b) / (2 * STEP);
    }
    Matrix3 metric{};
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
            for (std::size_t l = 0; l < 3; ++l) {
                // This is J^T J, so delta^T M delta is the squared Lab length of a small opponent
                // difference delta. The result is symmetric.
                metric[c][cPrime] += jacobian[l][c] * jacobian[l][cPrime];
            }
        }
    }
    return metric;
}

// The correlation of two lines of taps of one radius, at every offset within twice the radius.
std::vector<double> correlated(const std::vector<double>& one, const std::vector<double>& two)
{
    // The radius is taken from the first line alone, so both must have the same odd number of
    // taps.
    const int radius = static_cast<int>(one.size() / 2);
    std::vector<double> result(static_cast<std::size_t>(4 * radius + 1), 0.0);
    for (int v = -2 * radius; v <= 2 * radius; ++v) {
        // The bounds keep both u and u - v within the radius. With radius 1 and v = 2, only u = 1
        // is left, giving one[2] * two[0].
        for (int u = std::max(-radius, v - radius); u <= std::min(radius, v + radius); ++u) {
            result[static_cast<std::size_t>(v + 2 * radius)] +=
                one[static_cast<std::size_t>(u + radius)] * two[static_cast<std::size_t>(u - v + radius)];
        }
    }
    return result;
}

}  // namespace

// metric_ is declared before metricInverse_ and so is initialised first; swapping the declarations
// would invert a metric that is still zero.
SeenError::SeenError(double nearShare) : shares_{nearShare, 1}, metric_(metricAtMidGrey()), metricInverse_(inverse(metric_))
{
    for (std::size_t d = 0; d < DISTANCES.size(); ++d) {
        filters_[d] = opponentFilters(DISTANCES[d]);
    }
    // Each filter is a sum of Gaussians g(x) g(y), so the correlation of two filters is a sum of
    // products of the correlations of their lines.
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
            std::vector<double> overlap(static_cast<std::size_t>(SIDE * SIDE), 0.0);
            for (std::size_t d = 0; d < DISTANCES.size(); ++d) {
                // The radius of channel c serves for cPrime too, so the filters of one distance
                // must share a radius. Where reach is smaller than REACH, the outer part of the
                // table gets nothing from this distance.
                const int reach = 2 * filters_[d][c].radius;
                for (const SampledGaussian& one : filters_[d][c].gaussians) {
                    for (const SampledGaussian& two : filters_[d][cPrime].gaussians) {
                        const std::vector<double> line = correlated(one.taps, two.taps);
                        const double share = shares_[d] * one.share * two.share;
                        for (int vy = -reach; vy <= reach; ++vy) {
                            for (int vx = -reach; vx <= reach; ++vx) {
                                // Offsets are shifted by REACH to index the table but by reach to
                                // index the line, so distances of different radius add up around
                                // the same centre.
                                overlap[static_cast<std::size_t>((vy + REACH) * SIDE + vx + REACH)] +=
                                    share * line[static_cast<std::size_t>(vx + reach)] * line[static_cast<std::size_t>(vy + reach)];
                            }
                        }
                    }
                }
            }
            mixed_[c][cPrime].resize(overlap.size());
            for (std::size_t i = 0; i < overlap.size(); ++i) {
                mixed_[c][cPrime][i] = static_cast<float>(metric_[c][cPrime] * overlap[i]);
            }
            // Offset (0, 0) is the middle of the table: 20 * 41 + 20 = 840 of 1681 values. It is
            // taken from the doubles, before the rounding to float in mixed_.
            centre_[c][cPrime] = metric_[c][cPrime] * overlap[static_cast<std::size_t>(REACH * SIDE + REACH)];
        }
    }
}

double SeenError::weightOf(double luminance)
{
    // A luminance of 0.025, an eighth of mid grey, gives 8^(2/3) = 4. Below EPSILON the slope is
    // constant, so the weight stops growing even at zero.
    return lightnessSlope(luminance) / lightnessSlope(MID_GREY);
}

std::array<double, 3> SeenError::flatStep(const std::array<double, 3>& gradient, double squaredWeights) const
{
    // Every filter sums to 1, so a flat area's error passes each distance whole.
    const double gain = shares_[0] + shares_[1];
    std::array<double, 3> step{};
    for (std::size_t c = 0; c < 3; ++c) {
        // The cost changes by 2 step . gradient + squaredWeights * gain * step^T M step, and this
        // is where that is least. squaredWeights divides, so it must be above zero.
        step[c] = -(metricInverse_[c][0] * gradient[0] + metricInverse_[c][1] * gradient[1] +
                    metricInverse_[c][2] * gradient[2]) /
                  (squaredWeights * gain);
    }
    return step;
}

void SeenError::filter(std::size_t d, std::size_t c, std::span<const float> plane, int across, int down,
                       std::span<float> filtered) const
{
    const ChannelFilter& channel = filters_[d][c];
    const int radius = channel.radius;
    const auto width = static_cast<std::size_t>(across);
    std::vector<float> along(plane.size(), 0.f);
    // The output is cleared before plane is read and then summed into, so the two spans must not
    // overlap.
    std::fill(filtered.begin(), filtered.end(), 0.f);
    for (const SampledGaussian& gaussian : channel.gaussians) {
        const std::vector<float> taps(gaussian.taps.begin(), gaussian.taps.end());
        for (int y = 0; y < down; ++y) {
            const float* line = &plane[static_cast<std::size_t>(y) * width];
            float* to = &along[static_cast<std::size_t>(y) * width];
            // Only points with a full set of taps are computed. The margins of along are never
            // written and stay 0 from one Gaussian to the next, while the points between are
            // overwritten.
            for (int x = radius; x < across - radius; ++x) {
                float sum = 0;
                for (int t = -radius; t <= radius; ++t) {
                    sum += taps[static_cast<std::size_t>(t + radius)] * line[x + t];
                }
                to[x] = sum;
            }
        }
        const auto share = static_cast<float>(gaussian.share);
        // Rows near the top and bottom are skipped likewise, so a plane with fewer than 2 * radius
        // + 1 points in either direction comes out as zeros.
        for (int y = radius; y < down - radius; ++y) {
            float* to = &filtered[static_cast<std::size_t>(y) * width];
            for (int t = -radius; t <= radius; ++t) {
                const float weight = share * taps[static_cast<std::size_t>(t + radius)];
                const float* from = &along[static_cast<std::size_t>(y + t) * width];
                for (std::size_t x = 0; x < width; ++x) {
                    to[x] += weight * from[x];
                }
            }
        }
    }
}

}  // namespace kavrilo
