// The clustering that starts the palettes of SCREEN 5, 10 and 11.
#include "encode/palette/k_means.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace kavrilo;

namespace {

// Three clouds far apart, one of them heavier: every centre lands in a cloud, each cloud gets
// one, and its centre is the cloud's weighted mean. Points of little weight pull a centre little.
TEST(KMeans, FindsSeparateCloudsAndTheirWeightedMeans)
{
    const std::array<Centre, 3> clouds = {{{10, 10, 10}, {200, 40, 90}, {60, 220, 180}}};
    std::mt19937 random(8);
    std::vector<WeightedPoint> points;
    std::array<std::array<double, 4>, 3> sums{};
    for (int n = 0; n < 600; ++n) {
        const std::size_t cloud = static_cast<std::size_t>(n % 3);
        WeightedPoint point;
        for (std::size_t d = 0; d < 3; ++d) {
            point.at[d] = clouds[cloud][d] + static_cast<float>(random() % 21) - 10;
        }
        point.weight = cloud == 1 ? 5.f : static_cast<float>(1 + random() % 3);
        for (std::size_t d = 0; d < 3; ++d) {
            sums[cloud][d] += double{point.weight} * point.at[d];
        }
        sums[cloud][3] += point.weight;
        points.push_back(point);
    }
    const std::vector<Centre> centres = kMeans(points, 3, 10);
    ASSERT_EQ(centres.size(), 3U);
    for (std::size_t cloud = 0; cloud < 3; ++cloud) {
        const auto found = std::find_if(centres.begin(), centres.end(), [&](const Centre& centre) {
            return std::abs(centre[0] - clouds[cloud][0]) < 20 && std::abs(centre[1] - clouds[cloud][1]) < 20;
        });
        ASSERT_NE(found, centres.end()) << "cloud " << cloud;
        for (std::size_t d = 0; d < 3; ++d) {
            EXPECT_NEAR((*found)[d], sums[cloud][d] / sums[cloud][3], 1e-3) << "cloud " << cloud;
        }
    }
    EXPECT_EQ(kMeans(points, 3, 10), centres);  // the draws come from a fixed seed
    EXPECT_TRUE(kMeans({}, 15, 10).empty());
}

}  // namespace
