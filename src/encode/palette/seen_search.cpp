#include "encode/palette/seen_search.h"

#include "perception/seen_error.h"

#include <algorithm>
#include <atomic>

namespace kavrilo {

namespace {

constexpr int TILE = SeenError::REACH;
constexpr int PHASES = 3;  // in each direction
constexpr std::size_t PIXELS_A_CHANGE_TO_GO_ON = 500;

std::array<float, 3> opponentArray(const FloatColour& light)
{
    const Opponent opponent = opponentOfLinear(light);
    return {static_cast<float>(opponent.luminance), static_cast<float>(opponent.redGreen),
            static_cast<float>(opponent.blueYellow)};
}

}  // namespace

SeenSearch::SeenSearch(std::span<const FloatColour> picture, int width, int height, const SeenError& seen)
    : seen_(seen), width_(width), height_(height), picture_(picture.size()), weight_(picture.size())
{
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture_[i] = opponentArray(picture[i]);
        const FloatColour& light = picture[i];
        weight_[i] = static_cast<float>(SeenError::weightOf(0.2126729 * light.red + 0.7151522 * light.green +
                                                             0.0721750 * light.blue));
    }
}

std::size_t SeenSearch::padded(int x, int y) const
{
    return static_cast<std::size_t>(y + SeenError::REACH) * static_cast<std::size_t>(width_ + 2 * SeenError::REACH) +
           static_cast<std::size_t>(x + SeenError::REACH);
}

void SeenSearch::findGradient(const std::array<std::vector<float>, OPPONENT_CHANNELS>& error, WorkerPool& pool)
{
    constexpr std::size_t DISTANCES = SeenError::DISTANCES.size();
    const int across = width_ + 2 * SeenError::REACH;
    const int down = height_ + 2 * SeenError::REACH;
    const std::size_t size = error[0].size();
    // Each distance and channel a part of the work: filtered once, mixed by M, filtered again.
    std::array<std::array<std::vector<float>, OPPONENT_CHANNELS>, DISTANCES> seen;
    std::array<std::array<std::vector<float>, OPPONENT_CHANNELS>, DISTANCES> back;
    const auto eachPart = [&](const auto& work) {
        pool.run([&](unsigned t) {
            for (std::size_t part = t; part < DISTANCES * OPPONENT_CHANNELS; part += pool.threads()) {
                work(part / OPPONENT_CHANNELS, part % OPPONENT_CHANNELS);
            }
        });
    };
    eachPart([&](std::size_t d, std::size_t c) {
        seen[d][c].resize(size);
        seen_.filter(d, c, error[c], across, down, seen[d][c]);
    });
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

double SeenSearch::render(std::span<const FloatColour> colours, std::span<std::uint8_t> indices, WorkerPool& pool)
{
    const Matrix3& h = seen_.centre();
    std::vector<std::array<float, 3>> opponents(colours.size());
    std::vector<float> quadratic(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k) {
        opponents[k] = opponentArray(colours[k]);
        double sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
                sum += h[c][cPrime] * opponents[k][c] * opponents[k][cPrime];
            }
        }
        quadratic[k] = static_cast<float>(sum);
    }

    const std::size_t paddedSize = static_cast<std::size_t>(width_ + 2 * SeenError::REACH) *
                                   static_cast<std::size_t>(height_ + 2 * SeenError::REACH);
    std::array<std::vector<float>, OPPONENT_CHANNELS> error;
    for (std::vector<float>& plane : error) {
        plane.assign(paddedSize, 0.f);
    }
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            for (std::size_t c = 0; c < 3; ++c) {
                error[c][padded(x, y)] = weight_[i] * (opponents[indices[i]][c] - picture_[i][c]);
            }
        }
    }
    findGradient(error, pool);

    std::array<std::vector<Tile>, PHASES * PHASES> phases;
    for (int top = 0; top < height_; top += TILE) {
        for (int left = 0; left < width_; left += TILE) {
            phases[static_cast<std::size_t>(top / TILE % PHASES * PHASES + left / TILE % PHASES)].push_back({left, top});
        }
    }
    double change = 0;
    for (int sweep = 0; sweep < MAX_SWEEPS; ++sweep) {
        std::size_t changed = 0;
        for (const std::vector<Tile>& tiles : phases) {
            std::vector<int> changes(tiles.size());
            std::vector<double> tileChange(tiles.size());
            // The tiles of a phase are independent of each other, so any thread may take any.
            std::atomic<std::size_t> next{0};
            pool.run([&](unsigned) {
                for (std::size_t i = next++; i < tiles.size(); i = next++) {
                    changes[i] = sweepTile(tiles[i], opponents, quadratic, indices, tileChange[i]);
                }
            });
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                changed += static_cast<std::size_t>(changes[i]);
                change += tileChange[i];
            }
        }
        if (changed * PIXELS_A_CHANGE_TO_GO_ON < indices.size()) {
            break;
        }
    }
    return change;
}

int SeenSearch::sweepTile(const Tile& tile, std::span<const std::array<float, 3>> colours, std::span<const float> quadratic,
                          std::span<std::uint8_t> indices, double& change)
{
    const SeenError& seen = seen_;
    std::array<std::array<float, 3>, 3> h{};
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
            h[c][cPrime] = static_cast<float>(seen.centre()[c][cPrime]);
        }
    }
    const auto across = static_cast<std::size_t>(width_ + 2 * SeenError::REACH);
    int changed = 0;
    change = 0;
    for (int y = tile.top; y < std::min(tile.top + TILE, height_); ++y) {
        for (int x = tile.left; x < std::min(tile.left + TILE, width_); ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
            const std::size_t at = padded(x, y);
            const float w = weight_[i];
            const std::array<float, 3>& now = colours[indices[i]];
            std::array<float, 3> slope{};
            for (std::size_t c = 0; c < 3; ++c) {
                slope[c] = 2 * w * gradient_[c][at] - 2 * w * w * (h[c][0] * now[0] + h[c][1] * now[1] + h[c][2] * now[2]);
            }
            const float ww = w * w;
            const auto value = [&](std::size_t k) {
                return ww * quadratic[k] + colours[k][0] * slope[0] + colours[k][1] * slope[1] + colours[k][2] * slope[2];
            };
            const float current = value(indices[i]);
            float best = current;
            std::size_t chosen = indices[i];
            for (std::size_t k = 0; k < colours.size(); ++k) {
                const float v = value(k);
                if (v < best) {
                    best = v;
                    chosen = k;
                }
            }
            // A change must win by more than the rounding of the floats, or two colours of equal
            // cost would take turns for ever.
            if (chosen == indices[i] || best > current - 1e-6f * ww) {
                continue;
            }
            std::array<float, 3> step{};
            for (std::size_t c = 0; c < 3; ++c) {
                step[c] = w * (colours[chosen][c] - now[c]);
            }
            indices[i] = static_cast<std::uint8_t>(chosen);
            change += best - current;
            ++changed;
            for (std::size_t c = 0; c < 3; ++c) {
                const float* one = seen.mixed(c, 0).data();
                const float* two = seen.mixed(c, 1).data();
                const float* three = seen.mixed(c, 2).data();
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
    }
    return changed;
}

std::array<double, OPPONENT_CHANNELS> SeenSearch::weightedGradient(std::size_t i) const
{
    const std::size_t at = padded(static_cast<int>(i % static_cast<std::size_t>(width_)),
                                  static_cast<int>(i / static_cast<std::size_t>(width_)));
    return {weight_[i] * gradient_[0][at], weight_[i] * gradient_[1][at], weight_[i] * gradient_[2][at]};
}

}  // namespace kavrilo
