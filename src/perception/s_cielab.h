// S-CIELAB: how far apart two pictures look at a viewing distance, given in pixels per degree of
// visual angle. Both pictures go from linear light to XYZ and to the opponent space
//   O1 =  0.279 X + 0.72 Y - 0.107 Z   (luminance)
//   O2 = -0.449 X + 0.29 Y - 0.077 Z   (red-green)
//   O3 =  0.086 X - 0.59 Y + 0.501 Z   (blue-yellow);
// each channel is blurred by the eye's sensitivity to it, a weighted sum of Gaussians whose spreads
// are in degrees (OPPONENT_FILTERS below), each Gaussian exp(-r^2 / (spread x pixelsPerDegree)^2)
// made to sum to 1 over a square of 2 ceil(pixelsPerDegree / 2) + 1 pixels, the weighted sum made
// to sum to 1 too, the picture reflected at its edges (the end pixel repeated); then back to XYZ,
// to CIELAB for sRGB's D65 white, and the distance is the mean CIE76 difference of the pixels.
// The luminance is blurred little and the colours much more: a dither's bright dots cost what the
// eye sees of them, and its colour noise is forgiven as the eye forgives it.
#pragma once

#include "perception/colour_space.h"
#include "perception/float_colour.h"

#include <array>
#include <cstddef>
#include <span>
#include <vector>

namespace kavrilo {

struct Opponent {
    double luminance = 0;  // O1
    double redGreen = 0;   // O2
    double blueYellow = 0; // O3
};

inline constexpr std::size_t OPPONENT_CHANNELS = 3;

// A colour in linear light (each channel 0 to 1) in the opponent space.
Opponent opponentOfLinear(const FloatColour& light);

// An opponent colour in CIELAB, and in linear light (neither limited).
Lab labOfOpponent(const Opponent& opponent);
FloatColour linearOfOpponent(const Opponent& opponent);

struct SpreadGaussian {
    double weight;
    double spread;  // in degrees
};

// The eye's filter of each opponent channel, in the order O1, O2, O3.
inline const std::array<std::vector<SpreadGaussian>, OPPONENT_CHANNELS> OPPONENT_FILTERS = {{
    {{1.00327, 0.05}, {0.114416, 0.225}, {-0.117686, 7.0}},
    {{0.616725, 0.0685}, {0.383275, 0.826}},
    {{0.567885, 0.0920}, {0.432115, 0.6451}},
}};

// One Gaussian of a channel's filter at a viewing distance: its share of the filter (the weights
// made to sum to 1) and its taps along one direction, 2 radius + 1 of them, summing to 1; the
// Gaussian in two directions is taps(x) taps(y).
struct SampledGaussian {
    double share;
    std::vector<double> taps;
};

struct ChannelFilter {
    int radius = 0;  // ceil(pixelsPerDegree / 2)
    std::vector<SampledGaussian> gaussians;

    // The filter's weight at an offset, each coordinate within the radius.
    double at(int dx, int dy) const;
};

std::array<ChannelFilter, OPPONENT_CHANNELS> opponentFilters(double pixelsPerDegree);

// Mean S-CIELAB distance of two pictures of width x height pixels in linear light, line by line.
double scielabDistance(std::span<const FloatColour> reference, std::span<const FloatColour> shown, int width, int height,
                       double pixelsPerDegree);

}  // namespace kavrilo
