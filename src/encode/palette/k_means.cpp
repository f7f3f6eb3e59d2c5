/*
 * Clusters weighted points in two stages: seeding draws the first centres from the points, then a
 * fixed number of rounds assigns the points and moves the centres. One generator serves all the
 * draws of a call and starts afresh in the next. The order of the points matters, since a draw
 * walks them by index.
 */
#include "encode/palette/k_means.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace kavrilo {

namespace {

// splitmix64 from a fixed seed.
class Draws {
public:
    double unit()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        z ^= z >> 31;
        // A double holds 53 bits exactly, so the result stays below 1.
        return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);  // 53 bits in 0 .. 1
    }

private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ULL;
};

float squaredDistance(const std::array<float, 3>& p, const Centre& c)
{
    return (p[0] - c[0]) * (p[0] - c[0]) + (p[1] - c[1]) * (p[1] - c[1]) + (p[2] - c[2]) * (p[2] - c[2]);
}

// A point drawn with a chance proportional to chance(i).
template <typename Chance>
std::size_t drawn(std::size_t count, Draws& draws, const Chance& chance)
{
    double total = 0;
    for (std::size_t i = 0; i < count; ++i) {
        total += chance(i);
    }
    double left = draws.unit() * total;
    std::size_t chosen = 0;
    // With chances 1, 2, 1 and left = 2.5, the first leaves 1.5 and the second uses it up, so
    // index 1 is chosen. The bound keeps the index valid if rounding leaves a remainder; when all
    // chances are 0 the walk stops at index 0.
    while (chosen + 1 < count && (left -= chance(chosen)) > 0) {
        ++chosen;
    }
    return chosen;
}

std::size_t nearestCentre(const std::array<float, 3>& point, const std::vector<Centre>& centres)
{
    std::size_t best = 0;
    float bestDistance = squaredDistance(point, centres[0]);
    for (std::size_t c = 1; c < centres.size(); ++c) {
        const float distance = squaredDistance(point, centres[c]);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = c;
        }
    }
    return best;
}

}  // namespace

std::vector<Centre> kMeans(const std::vector<WeightedPoint>& points, std::size_t centres, int rounds)
{
    std::vector<Centre> chosen;
    if (points.empty()) {
        return chosen;
    }
    Draws draws;
    chosen.push_back(points[drawn(points.size(), draws, [&](std::size_t i) { return double{points[i].weight}; })].at);
    std::vector<float> nearest(points.size(), std::numeric_limits<float>::max());
    while (chosen.size() < centres) {
        for (std::size_t i = 0; i < points.size(); ++i) {
            // Comparing with the newest centre is enough, as the minimum already covers the
            // earlier ones.
            nearest[i] = std::min(nearest[i], squaredDistance(points[i].at, chosen.back()));
        }
        chosen.push_back(points[drawn(points.size(), draws, [&](std::size_t i) {
                             return double{points[i].weight} * nearest[i];
                         })].at);
    }
    for (int round = 0; round < rounds; ++round) {
        std::vector<std::array<double, 4>> sums(chosen.size(), {0, 0, 0, 0});  // weighted coordinates, weight
        for (const WeightedPoint& point : points) {
            std::array<double, 4>& sum = sums[nearestCentre(point.at, chosen)];
            for (std::size_t d = 0; d < 3; ++d) {
                sum[d] += double{point.weight} * point.at[d];
            }
            sum[3] += point.weight;
        }
        // Centres move only after all points are assigned, so a whole round measures against the
        // same centres.
        for (std::size_t c = 0; c < chosen.size(); ++c) {
            // Without this test a centre with no points would become 0 / 0, not a number.
            if (sums[c][3] > 0) {
                for (std::size_t d = 0; d < 3; ++d) {
                    chosen[c][d] = static_cast<float>(sums[c][d] / sums[c][3]);
                }
            }
        }
    }
    return chosen;
}

}  // namespace kavrilo
