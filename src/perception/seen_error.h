// SeenError: the error by which the searches judge a picture, S-CIELAB's (perception/s_cielab.h)
// made a quadratic form that a search can keep up to date pixel by pixel. For the error e of each
// pixel in the opponent space (shown - picture), weighted as below,
//   cost = sum over the distances d (10 and 20 pixels per degree) and over all points q of
//          share_d f_d(q)^T M f_d(q),   f_d = each channel's error filtered by its filter at d,
// with the error zero outside the picture. M is CIELAB's measure of a small opponent difference
// at a mid grey (the Jacobian J of CIELAB at a luminance of 0.2 by central differences,
// M = J^T J): the filters' output goes to CIELAB through this one linear step. CIELAB's
// lightness is steeper in the dark, so each pixel's error is weighted by the slope of L* at the
// picture's own luminance there before it is filtered (weightOf): an error in a dark sky costs
// what it costs the eye. share_20 is 1 and share_10 the encoder's: the nearer distance keeps a
// smooth area free of dots, the farther one makes the dither's mix match the picture.
//
// Changing one pixel's weighted error by delta changes the cost by 2 delta . g(p) + delta^T H
// delta, where g(p) = sum_d share_d sum_q K_d(q - p) M f_d(q), the gradient, and
// H = sum_d share_d M (.) (K_c . K_c')(0), the filters' overlap with themselves; g changes within
// REACH of p only, by the filters' autocorrelations mixed by M (mixed(c, c')).
#pragma once

#include "perception/matrix3.h"
#include "perception/s_cielab.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace kavrilo {

class SeenError {
public:
    static constexpr std::array<double, 2> DISTANCES = {10, 20};  // pixels per degree
    static constexpr int RADIUS = 10;                             // ceil(20 / 2), the filters' at 20
    static constexpr int REACH = 2 * RADIUS;
    static constexpr int SIDE = 2 * REACH + 1;

    explicit SeenError(double nearShare);

    // The weight of a pixel's error at the picture's luminance Y (0 to 1) there: 1 at 0.2.
    static double weightOf(double luminance);

    const Matrix3& metric() const { return metric_; }
    // H, the cost of a unit change of one pixel in two channels.
    const Matrix3& centre() const { return centre_; }
    // How g of channel c moves at an offset (dx, dy) from p, each within REACH, for a unit change
    // of channel cPrime at p: SIDE x SIDE values, line by line.
    std::span<const float> mixed(std::size_t c, std::size_t cPrime) const { return mixed_[c][cPrime]; }

    // The step of an opponent colour shared by pixels whose squared weights sum to squaredWeights
    // that lowers the cost most where those pixels make a flat area, given the sum of their
    // weighted gradients: -(squaredWeights x the filters' gain x M)^-1 gradient.
    std::array<double, 3> flatStep(const std::array<double, 3>& gradient, double squaredWeights) const;

    double share(std::size_t d) const { return shares_[d]; }

    // Plane of channel c, across x down points, filtered by its filter at distance d; the points
    // within the filter's radius of the plane's edge are left 0. g of channel c is the sum over d
    // of share_d times (M's row c times the error planes filtered at d) filtered again so.
    void filter(std::size_t d, std::size_t c, std::span<const float> plane, int across, int down,
                std::span<float> filtered) const;

private:
    std::array<double, DISTANCES.size()> shares_;
    std::array<std::array<ChannelFilter, OPPONENT_CHANNELS>, DISTANCES.size()> filters_;
    Matrix3 metric_{};
    Matrix3 metricInverse_{};
    Matrix3 centre_{};
    std::array<std::array<std::vector<float>, 3>, 3> mixed_;
};

}  // namespace kavrilo
