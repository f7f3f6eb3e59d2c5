/*
 * Holds the gradient of the weighted error for each pixel and opponent channel, and hands out the
 * picture in tiles that threads can change side by side. The constructor fixes the picture's
 * opponent colours and weights but leaves the gradient planes empty, so find must come before move
 * or any reading of the gradient. From then on move adds the effect of one pixel's change in
 * place, and the callbacks that sweep runs may call it from several threads.
 */
#include "encode/palette/seen_gradient.h"

#include <algorithm>
#include <atomic>

namespace kavrilo {

namespace {

// With 3, tile columns 0 and 3 share a phase and columns 1 and 2 lie between them: changes in 0
// write into 1 at most, those in 3 into 2. With 2, both would write into the single column
// between.
constexpr int PHASES = 3;  // in each direction

}  // namespace

OpponentArray opponentArray(const FloatColour& light)
{
    const Opponent opponent = opponentOfLinear(light);
    return {static_cast<float>(opponent.luminance), static_cast<float>(opponent.redGreen),
            static_cast<float>(opponent.blueYellow)};
}

SeenGradient::SeenGradient(std::span<const FloatColour> picture, int width, int height, const SeenError& seen)
    : seen_(seen), width_(width), height_(height), picture_(picture.size()), weight_(picture.size())
{
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture_[i] = opponentArray(picture[i]);
        const FloatColour& light = picture[i];
        // The weight comes from the picture's luminance, not the rendering's, so it stays fixed
        // while pixels change. The weighted error is then linear in the shown colour, which is
        // what lets move add steps.
        weight_[i] = static_cast<float>(SeenError::weightOf(0.2126729 * light.red + 0.7151522 * light.green +
                                                             0.0721750 * light.blue));
    }
}

// Pixel (0, 0) lands at REACH * (width + 2 * REACH) + REACH. The margin lets move write its whole
// square around a pixel at the picture's edge without testing bounds.
std::size_t SeenGradient::padded(int x, int y) const
{
    return static_cast<std::size_t>(y + SeenError::REACH) * static_cast<std::size_t>(width_ + 2 * SeenError::REACH) +
           static_cast<std::size_t>(x + SeenError::REACH);
}

void SeenGradient::find(std::span<const OpponentArray> shown, WorkerPool& pool)
{
    constexpr std::size_t DISTANCES = SeenError::DISTANCES.size();
    const int across = width_ + 2 * SeenError::REACH;
    const int down = height_ + 2 * SeenError::REACH;
    const std::size_t size = static_cast<std::size_t>(across) * static_cast<std::size_t>(down);
    std::array<std::vector<float>, OPPONENT_CHANNELS> error;
    for (std::vector<float>& plane : error) {
        // Zeros in the margin mean that nothing beyond the picture's edge counts as an error.
        plane.assign(size, 0.f);
    }
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
                error[c][padded(x, y)] = weight_[i] * (shown[i][c] - picture_[i][c]);
            }
        }
    }
    // Each distance and channel a part of the work: filtered once, mixed by M, filtered again.
    std::array<std::array<std::vector<float>, OPPONENT_CHANNELS>, DISTANCES> seen;
    std::array<std::array<std::vector<float>, OPPONENT_CHANNELS>, DISTANCES> back;
    const auto eachPart = [&](const auto& work) {
        pool.run([&](unsigned t) {
            // Parts are dealt out in turn: with 4 threads, thread 1 takes parts 1, 5, 9 while they
            // last, part 5 being distance 1, channel 2. A part writes only its own plane.
            for (std::size_t part = t; part < DISTANCES * OPPONENT_CHANNELS; part += pool.threads()) {
                work(part / OPPONENT_CHANNELS, part % OPPONENT_CHANNELS);
            }
        });
    };
    eachPart([&](std::size_t d, std::size_t c) {
        seen[d][c].resize(size);
        seen_.filter(d, c, error[c], across, down, seen[d][c]);
    });
    // A separate run, because mixing one channel reads all three filtered channels of its
    // distance.
    eachPart([&](std::size_t d, std::size_t c) {
        const Matrix3& m = seen_.metric();
        std::vector<float> mixed(size);
        for (std::size_t i = 0; i < size; ++i) {
            mixed[i] = static_cast<float>(m[c][0] * seen[d][0][i] + m[c][1] * seen[d][1][i] + m[c][2] * seen[d][2][i]);
        }
        back[d][c].resize(size);
        seen_.filter(d, c, mixed, across, down, back[d][c]);
    });
    for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
        gradient_[c].assign(size, 0.f);
        for (std::size_t d = 0; d < DISTANCES; ++d) {
            const auto share = static_cast<float>(seen_.share(d));
            for (std::size_t i = 0; i < size; ++i) {
                gradient_[c][i] += share * back[d][c][i];
            }
        }
    }
}

void SeenGradient::move(std::size_t at, const OpponentArray& step)
{
    const auto across = static_cast<std::size_t>(width_ + 2 * SeenError::REACH);
    for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
        const float* one = seen_.mixed(c, 0).data();
        const float* two = seen_.mixed(c, 1).data();
        const float* three = seen_.mixed(c, 2).data();
        // The top left corner of the kernel's square; at must come from padded, or this could fall
        // before the plane's start.
        float* plane = gradient_[c].data() + at - static_cast<std::size_t>(SeenError::REACH) * across -
                       static_cast<std::size_t>(SeenError::REACH);
        for (int dy = 0; dy < SeenError::SIDE; ++dy) {
            float* to = plane + static_cast<std::size_t>(dy) * across;
            const std::size_t row = static_cast<std::size_t>(dy) * SeenError::SIDE;
            for (std::size_t dx = 0; dx < SeenError::SIDE; ++dx) {
                to[dx] += one[row + dx] * step[0] + two[row + dx] * step[1] + three[row + dx] * step[2];
            }
        }
    }
}

std::size_t SeenGradient::sweep(int tileWidth, WorkerPool& pool, const std::function<int(const SeenTile&, double&)>& sweepTile,
                                double& change) const
{
    constexpr int TILE_LINES = SeenError::REACH;
    std::array<std::vector<SeenTile>, PHASES * PHASES> phases;
    for (int top = 0; top < height_; top += TILE_LINES) {
        for (int left = 0; left < width_; left += tileWidth) {
            // The tile in row 4, column 5 goes to phase 4 % 3 * 3 + 5 % 3 = 5.
            phases[static_cast<std::size_t>(top / TILE_LINES % PHASES * PHASES + left / tileWidth % PHASES)].push_back(
                {left, top, std::min(left + tileWidth, width_), std::min(top + TILE_LINES, height_)});
        }
    }
    std::size_t changed = 0;
    for (const std::vector<SeenTile>& tiles : phases) {
        std::vector<int> changes(tiles.size());
        std::vector<double> tileChange(tiles.size());
        // The tiles of a phase are independent of each other, so any thread may take any.
        std::atomic<std::size_t> next{0};
        pool.run([&](unsigned) {
            for (std::size_t i = next++; i < tiles.size(); i = next++) {
                changes[i] = sweepTile(tiles[i], tileChange[i]);
            }
        });
        // Added up in tile order once the threads are done: a sum of doubles depends on its order,
        // and this keeps it the same for any number of threads.
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            changed += static_cast<std::size_t>(changes[i]);
            change += tileChange[i];
        }
    }
    return changed;
}

}  // namespace kavrilo
