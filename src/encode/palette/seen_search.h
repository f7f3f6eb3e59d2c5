// SeenSearch: a picture's rendering with a set of colours (SCREEN 8's 256, SCREEN 5's palette)
// searched for the picture the eye sees, under perception/seen_error.h's measure: from a start
// (the diffused picture), each pixel in turn takes the colour that lowers the seen error most, if
// any does, or else exchanges its colour with the neighbour in its tile for which that lowers the
// error most, if any; the gradient of the error is updated around each change (within REACH), so
// that trying all of a pixel's colours costs one product each, a quadratic in the colour:
//   change(k) = w^2 (o_k^T H o_k) + o_k . (2 w g - 2 w^2 H o_now) - the same for o_now,
// o the colours in the opponent space, w the pixel's weight. Sweeps over the picture until
// fewer than one pixel in 500 changes, at most the number given.
// With a run preference, the cost also counts breakCost for each pixel unlike its left neighbour
// (the pair of bytes a packer cannot copy from one before), and a pixel may also take its left or
// right neighbour's colour: the search then lowers the sum, error and breaks together.
// Measured on bench/quality's photos for /Q7 (S-CIELAB at 10 / 20 pixels per degree): 6.71 / 2.35
// in 4 sweeps, 6.65 / 2.31 in 5, 6.59 / 2.29 in 8; without the exchanges 6.79 / 2.38 in 8.
//
// The picture is cut into tiles of REACH x REACH, and the tiles into nine phases by their column
// and row modulo 3: tiles of one phase lie two tiles (2 REACH) apart, so a change in one, which
// moves the gradient within REACH, touches nothing that another of its phase reads or moves, and
// they run at the same time on the worker pool, the phases one after the other in a fixed order.
// The result depends on that order alone, not on the number of threads or which takes a tile.
#pragma once

#include "encode/palette/nearest_colour.h"
#include "perception/colour_space.h"
#include "perception/float_colour.h"
#include "perception/matrix3.h"
#include "perception/s_cielab.h"
#include "perception/seen_error.h"
#include "threads/worker_pool.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class SeenSearch {
public:
    // The picture, width x height lights, line by line, judged by seen, which outlives the search.
    // runPreference above 0 prices each pixel whose colour differs from its left neighbour's at
    // runPreference times the mean squared weight of the picture's pixels.
    SeenSearch(std::span<const FloatColour> picture, int width, int height, const SeenError& seen,
               float runPreference = 0);

    // Lowers the seen error of indices (one a pixel, each below colours.size(), at most 256), the
    // light each index shows given by colours; returns the change of the seen error.
    double render(std::span<const FloatColour> colours, std::span<std::uint8_t> indices, int sweeps, WorkerPool& pool);

    // After render, the seen error's gradient at pixel i, times the pixel's weight: the change of
    // the error for a small change of the pixel's opponent colour, a step of a colour shared by
    // many pixels being the sum of theirs.
    std::array<double, OPPONENT_CHANNELS> weightedGradient(std::size_t i) const;
    double weight(std::size_t i) const { return weight_[i]; }

private:
    struct Tile {
        int left;
        int top;
    };

    std::size_t padded(int x, int y) const;
    // gradient_ from the weighted error planes, padded as it is.
    // The gradient around a pixel (at, padded) whose weighted error moved by step.
    void moveGradient(std::size_t at, const std::array<float, 3>& step);
    void findGradient(const std::array<std::vector<float>, OPPONENT_CHANNELS>& error, WorkerPool& pool);
    // The colours of one rendering as a pixel's choice among them takes them.
    struct Choice {
        std::span<const std::array<float, 3>> opponents;
        std::span<const float> quadratic;  // o_k^T H o_k
        NearestColour<FloatLab> nearest;   // of U o_k, the space where the cost is a distance
        Matrix3 factor;                    // U
        Matrix3 inverseFactor;
    };

    int sweepTile(const Tile& tile, const Choice& choice, std::span<std::uint8_t> indices, double& change);
    // How many of pixel i's two neighbours on its line (x its column) show another index than
    // `index`; and how many more breaks the exchange of i with its partner in the tile makes.
    int breaksAround(std::span<const std::uint8_t> indices, int x, std::size_t i, std::uint8_t index) const;
    int swapBreaks(std::span<std::uint8_t> indices, int x, std::size_t i, int partnerX, std::size_t partner) const;

    const SeenError& seen_;
    int width_;
    int height_;
    std::vector<std::array<float, 3>> picture_;  // opponent colours
    std::vector<float> weight_;
    std::array<std::vector<float>, OPPONENT_CHANNELS> gradient_;  // padded by REACH on each side
    float breakCost_ = 0;  // of a pixel unlike its left neighbour, in the seen error's units
};

}  // namespace kavrilo
