// The best run of SCREEN 2 and 4 (core/sc2_tables.h): of every pair of the picture's colours and
// every pattern of the run's pixels, the one whose pixels come nearest to what they should show,
// in linear light, under the error diffusion that renders the screen (encode/screen/sc2_screen.h).
//
// The pixels are taken in the order of the scan. Pixel k should show
//   target_k = limit(light_k + carried_k + forward x error_(k-1)),   error_k = strength x (target_k - shown_k)
// where carried_k is the error that earlier lines and runs left it, forward the part of an error
// that the next pixel of the line receives, and limit the -0.5 .. 1.5 bound of the diffusion.
// A pattern costs the sum over its pixels of the squared distance of target_k and shown_k, each
// channel weighted, and the more the darker the run is in it (sc2_best_pair.cpp): an error of
// the same light is seen the larger the darker the colour it falls on. A dark red run drawn as
// black and a red whose green and blue are far above the run's would otherwise keep the red's
// cast, which the light's distance hardly counts (bench/quality -l 192, blurred CIEDE2000: the
// retina photo 4.41 for 5.22 with the weights fixed, the photos' mean 5.69 for 5.88, and 5.26
// for 5.44 on an MSX2; by the channel's light alone, without the run's luminance, 5.67, 5.17 and
// the retina photo 4.37, but a pure red came out in blocks of black; with the cube root of the
// light in place of the square root 5.70 and 5.28, with the light itself 6.27 and the retina
// photo 7.07). As error runs ahead along the run, a pixel's best colour depends on the
// choices before it, so the search walks the tree of the 2^n choices of each pair, depth first,
// the nearer colour first, and leaves a branch as soon as its cost so far, with the least that the
// pixels after it can add, reaches the best run found; a pair whose least cost reaches it is not
// walked. That least follows from what the pixels cost each alone (sc2_best_pair.cpp), so the
// result is that of trying every pattern of every pair (tests/sc2_best_pair_test.cpp).
// With nothing passed on along the run no walk is needed: each pixel takes the nearer colour.
#pragma once

#include "perception/float_colour.h"

#include <array>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr unsigned MOST_RUN_PIXELS = 8;

// The colours that a run may take: their numbers and their light.
struct RunColours {
    std::span<const std::uint8_t> numbers;  // at most 16
    std::span<const FloatColour> light;  // by colour number
};

struct RunSearch {
    float strength = 1;  // the part of each error passed on
    float forward = 0;   // the part of a passed-on error that the next pixel receives
};

// The pixels of one run, in the order of the scan.
struct RunPixels {
    unsigned count = MOST_RUN_PIXELS;  // 1..8
    std::array<FloatColour, MOST_RUN_PIXELS> light{};
    std::array<FloatColour, MOST_RUN_PIXELS> carried{};
};

struct BestPair {
    std::uint8_t first = 0;   // the colour of the choices 0
    std::uint8_t second = 0;  // of the choices 1
    std::uint8_t choices = 0; // bit k: pixel k (in the scan's order) shows second
    float cost = 0;
};

// The luminance of a colour in linear light.
float luminanceOf(const FloatColour& light);

// The pixel's target as the diffusion limits it.
float limitedTarget(float value);

// The weighted squared distance by which the search measures a pixel.
float runPixelCost(const FloatColour& target, const FloatColour& shown, const FloatColour& weights);

// The weight of each channel in that distance, for the run's pixels.
FloatColour runChannelWeights(const RunPixels& pixels);

// The cost of one pair and choices, pixel by pixel as the search adds it up.
float runCost(const RunPixels& pixels, const FloatColour& first, const FloatColour& second, std::uint8_t choices,
              const RunSearch& how);

BestPair bestRunPair(const RunPixels& pixels, const RunColours& colours, const RunSearch& how);

}  // namespace kavrilo
