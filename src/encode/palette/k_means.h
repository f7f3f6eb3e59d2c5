// k-means clustering of weighted points of three coordinates, for the encoders that choose a
// palette for each picture (SCREEN 5 in CIELAB, SCREEN 10 and 11 in 8-bit RGB).
//
// The centres start by k-means++: the first a point drawn with a chance proportional to its
// weight, each next one with a chance proportional to its weight times its squared distance to
// the nearest centre so far, the draws from a splitmix64 generator of a fixed seed, so the same
// picture always gives the same palette. Then each round moves every centre to the weighted mean
// of the points nearest to it (the first of equally near centres); a centre that no point is
// nearest to stays where it is.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace kavrilo {

struct WeightedPoint {
    std::array<float, 3> at{};
    float weight = 1;
};

using Centre = std::array<float, 3>;

// `centres` centres, none when there are no points. The weights are positive; points that fall
// together may give centres that do too.
std::vector<Centre> kMeans(const std::vector<WeightedPoint>& points, std::size_t centres, int rounds);

}  // namespace kavrilo
