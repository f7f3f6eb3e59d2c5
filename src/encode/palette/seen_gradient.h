// SeenGradient: the gradient of the seen error (perception/seen_error.h) of a picture's rendering,
// kept up to date as its pixels change, and the order in which the search of SCREEN 2 and 4's runs
// (seen_run_search.h) visits the picture so that it runs on the worker pool, as seen_search.h's
// search of single pixels does.
//
// The picture is cut into tiles at least REACH across and down, and the tiles into nine phases by
// their column and row modulo 3: tiles of one phase lie two tiles (2 REACH) apart, so a change in
// one, which moves the gradient within REACH, touches nothing that another of its phase reads or
// moves, and they run at the same time on the worker pool, the phases one after the other in a
// fixed order. The result depends on that order alone, not on the number of threads or which
// takes a tile.
#pragma once

#include "perception/colour_space.h"
#include "perception/float_colour.h"
#include "perception/seen_error.h"
#include "threads/worker_pool.h"

#include <array>
#include <cstddef>
#include <functional>
#include <span>
#include <vector>

namespace kavrilo {

using OpponentArray = std::array<float, OPPONENT_CHANNELS>;

OpponentArray opponentArray(const FloatColour& light);

struct SeenTile {
    int left;
    int top;
    int right;   // past its last column
    int bottom;  // past its last line
};

class SeenGradient {
public:
    // The picture, width x height lights, line by line, judged by seen, which outlives this.
    SeenGradient(std::span<const FloatColour> picture, int width, int height, const SeenError& seen);

    // The gradient of the rendering in which pixel i shows the opponent colour shown[i].
    void find(std::span<const OpponentArray> shown, WorkerPool& pool);

    // The gradient around a pixel (at, padded) whose weighted error moved by step.
    void move(std::size_t at, const OpponentArray& step);

    std::size_t padded(int x, int y) const;
    float gradient(std::size_t c, std::size_t at) const { return gradient_[c][at]; }
    float weight(std::size_t i) const { return weight_[i]; }
    const OpponentArray& picture(std::size_t i) const { return picture_[i]; }
    const SeenError& seen() const { return seen_; }
    int width() const { return width_; }
    int height() const { return height_; }

    // Runs sweepTile on every tile of tileWidth x REACH (tileWidth at least REACH), phase by
    // phase; returns the sum of what the tiles return, and adds up their changes in change.
    std::size_t sweep(int tileWidth, WorkerPool& pool, const std::function<int(const SeenTile&, double&)>& sweepTile,
                      double& change) const;

private:
    const SeenError& seen_;
    int width_;
    int height_;
    std::vector<OpponentArray> picture_;  // opponent colours
    std::vector<float> weight_;
    std::array<std::vector<float>, OPPONENT_CHANNELS> gradient_;  // padded by REACH on each side
};

}  // namespace kavrilo
