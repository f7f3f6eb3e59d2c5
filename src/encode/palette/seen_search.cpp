/*
 * Searches, pixel by pixel, for palette indices whose picture looks closest to the original under
 * SeenError's measure. The constructor turns the picture into opponent colours and weights; render
 * then converts the palette, computes the gradient of the error from scratch with findGradient,
 * and runs sweepTile over the tiles, phase by phase. The state all of this shares is gradient_: it
 * must match the current indices, so sweepTile follows each index it changes with moveGradient.
 * weightedGradient reads what the last render left there, and so has to be called after it.
 */
#include "encode/palette/seen_search.h"

#include "encode/palette/nearest_colour.h"
#include "perception/colour_space.h"
#include "perception/seen_error.h"

#include <algorithm>
#include <atomic>
#include <cmath>

namespace kavrilo {

namespace {

// Tile size and PHASES belong together: a change in columns 0 to TILE - 1 moves the gradient up to
// column 2 * TILE - 1 at most, and the next tile of the phase, starting at 3 * TILE, reaches back
// to 2 * TILE at the least. A smaller count of phases, or a tile smaller than REACH, would let two
// threads write the same entries.
constexpr int TILE = SeenError::REACH;
constexpr int PHASES = 3;  // in each direction
constexpr std::size_t PIXELS_A_CHANGE_TO_GO_ON = 500;

// U with H = U^T U, U upper triangular; H symmetric positive definite, as the Schur product of
// M and the filters' Gram matrix is.
Matrix3 choleskyFactor(const std::array<std::array<double, 3>, 3>& h)
{
    // Built row by row, since each entry needs the rows above it: h[0][0] = 4 and h[0][1] = 2 give
    // u[0][0] = 2 and u[0][1] = 1, and then u[1][1] is the root of h[1][1] - 1. Entries below the
    // diagonal stay 0, which render relies on when it leaves them out of its products.
    Matrix3 u{};
    for (std::size_t row = 0; row < 3; ++row) {
        double diagonal = h[row][row];
        for (std::size_t k = 0; k < row; ++k) {
            diagonal -= u[k][row] * u[k][row];
        }
        u[row][row] = std::sqrt(diagonal);
        for (std::size_t column = row + 1; column < 3; ++column) {
            double sum = h[row][column];
            for (std::size_t k = 0; k < row; ++k) {
                sum -= u[k][row] * u[k][column];
            }
            u[row][column] = sum / u[row][row];
        }
    }
    return u;
}

// The order of the three channels has to be that of the channel index c in SeenError's filters and
// matrices, as the planes of gradient_ are indexed by it too.
std::array<float, 3> opponentArray(const FloatColour& light)
{
    const Opponent opponent = opponentOfLinear(light);
    return {static_cast<float>(opponent.luminance), static_cast<float>(opponent.redGreen),
            static_cast<float>(opponent.blueYellow)};
}

}  // namespace

SeenSearch::SeenSearch(std::span<const FloatColour> picture, int width, int height, const SeenError& seen,
                       float runPreference)
    : seen_(seen), width_(width), height_(height), picture_(picture.size()), weight_(picture.size())
{
    // The squares are summed in double, so that a large picture of small weights does not lose
    // them to float rounding.
    double squaredWeights = 0;
    for (std::size_t i = 0; i < picture.size(); ++i) {
        picture_[i] = opponentArray(picture[i]);
        const FloatColour& light = picture[i];
        // The weight depends on the luminance of the original pixel and not on the colour chosen
        // for it, so it stays fixed through all sweeps and renders.
        weight_[i] = static_cast<float>(SeenError::weightOf(0.2126729 * light.red + 0.7151522 * light.green +
                                                             0.0721750 * light.blue));
        squaredWeights += double{weight_[i]} * weight_[i];
    }
    // One price for every break, however light the pixel: the sum the search lowers stays one
    // sum, so that each change lowers it and the sweeps end.
    if (runPreference > 0 && !picture.empty()) {
        // Weights 1 and 3 have a mean square of 5, so a runPreference of 0.5 prices a break at
        // 2.5. An empty picture would divide by zero here, hence the test above; a breakCost_ left
        // at 0 makes sweepTile skip the counting of breaks.
        breakCost_ = static_cast<float>(runPreference * squaredWeights / static_cast<double>(picture.size()));
    }
}

// Tries the exchange in place and undoes it, so indices is unchanged on return but must be
// writable meanwhile. When the two pixels are side by side, the break between them is counted
// twice both before and after, and so cancels out in the difference.
int SeenSearch::swapBreaks(std::span<std::uint8_t> indices, int x, std::size_t i, int partnerX, std::size_t partner) const
{
    const auto breaks = [&] {
        return breaksAround(indices, x, i, indices[i]) + breaksAround(indices, partnerX, partner, indices[partner]);
    };
    const int before = breaks();
    std::swap(indices[i], indices[partner]);
    const int after = breaks();
    std::swap(indices[i], indices[partner]);
    return after - before;
}

// The index is passed in rather than read at i, so that a colour can be tried without storing it:
// between neighbours 5 and 7, index 5 or 7 makes one break and index 9 makes two. The edge of the
// picture counts as no break.
int SeenSearch::breaksAround(std::span<const std::uint8_t> indices, int x, std::size_t i, std::uint8_t index) const
{
    return (x > 0 && indices[i - 1] != index ? 1 : 0) + (x + 1 < width_ && indices[i + 1] != index ? 1 : 0);
}

// The border of REACH on each side lets moveGradient write its whole square around a pixel at the
// picture's edge without testing bounds. Indices, picture_ and weight_ have no border, so their
// positions must not be mixed with these.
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
    // Thread t takes parts t, t + threads and so on, so each part is worked once and writes only
    // its own planes. With three channels, part 4 is distance 1, channel 1.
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
    // A second pass rather than a continuation of the first, because mixing channel c reads the
    // filtered planes of all three channels at that distance, which other threads may have made.
    eachPart([&](std::size_t d, std::size_t c) {
        const Matrix3& m = seen_.metric();
        std::vector<float> mixed(size);
        for (std::size_t i = 0; i < size; ++i) {
            mixed[i] = static_cast<float>(m[c][0] * seen[d][0][i] + m[c][1] * seen[d][1][i] + m[c][2] * seen[d][2][i]);
        }
        back[d][c].resize(size);
        seen_.filter(d, c, mixed, across, down, back[d][c]);
    });
    // Sums over the distances by their shares. The result is half the derivative of the error by
    // the weighted error of a pixel, which is why changeOf in sweepTile doubles it.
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

// Each index must be below colours.size() on entry, as it is looked up without a test. With sweeps
// at 0 the indices stay as they are, but the gradient is still found for weightedGradient.
double SeenSearch::render(std::span<const FloatColour> colours, std::span<std::uint8_t> indices, int sweeps, WorkerPool& pool)
{
    const Matrix3& h = seen_.centre();
    std::vector<std::array<float, 3>> opponents(colours.size());
    std::vector<float> quadratic(colours.size());
    // H = U^T U (Cholesky, U upper triangular): the best colour of a pixel is the nearest to its
    // unconstrained best in the space of U o, where the cost is the plain squared distance.
    const Matrix3 u = choleskyFactor(h);
    std::vector<FloatLab> whitened(colours.size());
    for (std::size_t k = 0; k < colours.size(); ++k) {
        opponents[k] = opponentArray(colours[k]);
        double sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
                // o_k^T H o_k does not depend on the pixel, so it is worked out once a colour here
                // and only scaled by the squared weight in sweepTile.
                sum += h[c][cPrime] * opponents[k][c] * opponents[k][cPrime];
            }
        }
        quadratic[k] = static_cast<float>(sum);
        const std::array<double, 3> o = {opponents[k][0], opponents[k][1], opponents[k][2]};
        whitened[k] = {static_cast<float>(u[0][0] * o[0] + u[0][1] * o[1] + u[0][2] * o[2]),
                       static_cast<float>(u[1][1] * o[1] + u[1][2] * o[2]), static_cast<float>(u[2][2] * o[2])};
    }
    // Choice holds spans into opponents and quadratic, so these two vectors must neither be
    // resized nor go away while the sweeps run.
    const Choice choice{opponents, quadratic, NearestColour<FloatLab>(whitened), u, inverse(u)};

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
                // The sign is shown minus wanted, so a step of the error has the same sign as the
                // step of the shown colour. The border stays 0 and adds no error of its own.
                error[c][padded(x, y)] = weight_[i] * (opponents[indices[i]][c] - picture_[i][c]);
            }
        }
    }
    findGradient(error, pool);

    std::array<std::vector<Tile>, PHASES * PHASES> phases;
    for (int top = 0; top < height_; top += TILE) {
        for (int left = 0; left < width_; left += TILE) {
            // The tile in column 4 of row 2 goes to phase 2 * 3 + 1 = 7. Within a phase the tiles
            // are in reading order.
            phases[static_cast<std::size_t>(top / TILE % PHASES * PHASES + left / TILE % PHASES)].push_back({left, top});
        }
    }
    double change = 0;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        std::size_t changed = 0;
        for (const std::vector<Tile>& tiles : phases) {
            std::vector<int> changes(tiles.size());
            std::vector<double> tileChange(tiles.size());
            // The tiles of a phase are independent of each other, so any thread may take any.
            std::atomic<std::size_t> next{0};
            pool.run([&](unsigned) {
                // The shared counter hands out each tile once, and a thread that gets a quick tile
                // comes back for another, which evens out the load.
                for (std::size_t i = next++; i < tiles.size(); i = next++) {
                    changes[i] = sweepTile(tiles[i], choice, indices, tileChange[i]);
                }
            });
            // Added up here in tile order and not by the threads, since a sum of doubles depends
            // on its order and would otherwise vary from run to run.
            for (std::size_t i = 0; i < tiles.size(); ++i) {
                changed += static_cast<std::size_t>(changes[i]);
                change += tileChange[i];
            }
        }
        // Tested after a whole sweep. For 320 x 212 = 67840 pixels, 135 changes end the search
        // (67500 is less) and 136 go on (68000 is not); an exchange counts as two.
        if (changed * PIXELS_A_CHANGE_TO_GO_ON < indices.size()) {
            break;
        }
    }
    return change;
}

// Adds the effect of one step to the square of SIDE x SIDE entries around the pixel, its top left
// corner REACH up and REACH left of `at`. The gradient is linear in the error, so steps can be
// added one by one, in either order for an exchange.
void SeenSearch::moveGradient(std::size_t at, const std::array<float, 3>& step)
{
    const auto across = static_cast<std::size_t>(width_ + 2 * SeenError::REACH);
    for (std::size_t c = 0; c < 3; ++c) {
        const float* one = seen_.mixed(c, 0).data();
        const float* two = seen_.mixed(c, 1).data();
        const float* three = seen_.mixed(c, 2).data();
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

// Works through the tile line by line, each pixel seeing the gradient as the earlier ones left it.
// Returns the number of pixels changed and sets `change` to the change of the error alone, without
// the price of breaks, so with a run preference it can be positive.
int SeenSearch::sweepTile(const Tile& tile, const Choice& choice, std::span<std::uint8_t> indices, double& change)
{
    const std::span<const std::array<float, 3>> colours = choice.opponents;
    const std::span<const float> quadratic = choice.quadratic;
    const Matrix3& u = choice.factor;
    const Matrix3& back = choice.inverseFactor;
    std::array<std::array<float, 3>, 3> h{};
    for (std::size_t c = 0; c < 3; ++c) {
        for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
            h[c][cPrime] = static_cast<float>(seen_.centre()[c][cPrime]);
        }
    }
    const auto hOf = [&](const std::array<float, 3>& one, const std::array<float, 3>& two) {
        float sum = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            sum += one[c] * (h[c][0] * two[0] + h[c][1] * two[1] + h[c][2] * two[2]);
        }
        return sum;
    };
    const int right = std::min(tile.left + TILE, width_);
    const int bottom = std::min(tile.top + TILE, height_);
    const auto indexOf = [&](int x, int y) {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x);
    };
    // The change of the cost when the weighted error of the pixel at `at` (padded) moves by step.
    const auto changeOf = [&](std::size_t at, const std::array<float, 3>& step) {
        return 2 * (step[0] * gradient_[0][at] + step[1] * gradient_[1][at] + step[2] * gradient_[2][at]) + hOf(step, step);
    };
    int changed = 0;
    change = 0;
    for (int y = tile.top; y < bottom; ++y) {
        for (int x = tile.left; x < right; ++x) {
            const std::size_t i = indexOf(x, y);
            const std::size_t at = padded(x, y);
            const float w = weight_[i];
            const std::array<float, 3> now = colours[indices[i]];
            std::array<float, 3> slope{};
            for (std::size_t c = 0; c < 3; ++c) {
                // Comes from putting step = w * (o_k - o_now) into changeOf and collecting the
                // terms that are linear in o_k. Terms without k are dropped, so only differences
                // between two results of value mean anything.
                slope[c] = 2 * w * gradient_[c][at] - 2 * w * w * (h[c][0] * now[0] + h[c][1] * now[1] + h[c][2] * now[2]);
            }
            const float ww = w * w;
            const auto value = [&](std::size_t k) {
                return ww * quadratic[k] + colours[k][0] * slope[0] + colours[k][1] * slope[1] + colours[k][2] * slope[2];
            };
            // The unconstrained best, o_now - H^-1 g / w, taken by U: U o_now - U^-T g / w.
            std::array<float, 3> wanted{};
            for (std::size_t c = 0; c < 3; ++c) {
                const auto row = static_cast<float>(u[c][0] * now[0] + u[c][1] * now[1] + u[c][2] * now[2]);
                // back is U^-1 and is read here by column, which applies its transpose.
                const auto pull = static_cast<float>(back[0][c] * gradient_[0][at] + back[1][c] * gradient_[1][at] +
                                                     back[2][c] * gradient_[2][at]);
                wanted[c] = row - pull / w;
            }
            // Squared distance in the space of U differs from the cost only by the factor w * w
            // and a constant, so the nearest colour is the best one without trying each.
            std::size_t chosen = choice.nearest.nearest({wanted[0], wanted[1], wanted[2]});
            const float current = value(indices[i]);
            float best = value(chosen);
            // A change must win by more than the rounding of the floats, or two colours of equal
            // cost would take turns for ever.
            const float least = 1e-6f * ww;
            float breaksSaved = 0;
            if (breakCost_ > 0) {
                // The neighbours' colours are the ones that can save a break; the error's best
                // pays for the breaks it keeps.
                const auto priced = [&](std::size_t k) {
                    return value(k) + breakCost_ * static_cast<float>(breaksAround(indices, x, i, static_cast<std::uint8_t>(k)));
                };
                const float currentPriced = priced(indices[i]);
                float bestPriced = priced(chosen);
                // These neighbours may lie in the next tile, unlike the partners of an exchange:
                // they are only read, and a tile next to this one belongs to another phase and is
                // not being changed. At an equal price the earlier candidate stays.
                for (const int dx : {-1, 1}) {
                    if (x + dx >= 0 && x + dx < width_) {
                        const std::size_t neighbour = indices[static_cast<std::size_t>(static_cast<std::ptrdiff_t>(i) + dx)];
                        if (priced(neighbour) < bestPriced) {
                            bestPriced = priced(neighbour);
                            chosen = neighbour;
                        }
                    }
                }
                best = value(chosen);
                // The price of the breaks now less that of the breaks with the chosen colour:
                // going from two breaks to none at a price of 2.5 saves 5. The test below thus
                // compares the priced sums, while best and current stay pure error.
                breaksSaved = currentPriced - current - (bestPriced - best);
            }
            if (chosen != indices[i] && best - breaksSaved < current - least) {
                std::array<float, 3> step{};
                for (std::size_t c = 0; c < 3; ++c) {
                    step[c] = w * (colours[chosen][c] - now[c]);
                }
                indices[i] = static_cast<std::uint8_t>(chosen);
                change += best - current;
                ++changed;
                moveGradient(at, step);
                continue;
            }
            // No colour of its own is better: the exchange with a neighbour in the tile that
            // lowers the cost most, which keeps the colours' count in the area.
            float bestSwap = -least;
            float bestSwapError = 0;
            std::size_t partner = i;
            std::array<float, 3> stepHere{};
            std::array<float, 3> stepThere{};
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx;
                    const int ny = y + dy;
                    // A partner outside the tile would have its index and the gradient around it
                    // changed while another thread may be working within reach of it, which the
                    // phases are there to rule out.
                    if ((dx == 0 && dy == 0) || nx < tile.left || nx >= right || ny < tile.top || ny >= bottom) {
                        continue;
                    }
                    const std::size_t j = indexOf(nx, ny);
                    if (indices[j] == indices[i]) {
                        continue;
                    }
                    const std::array<float, 3>& there = colours[indices[j]];
                    std::array<float, 3> here{};
                    std::array<float, 3> away{};
                    for (std::size_t c = 0; c < 3; ++c) {
                        here[c] = w * (there[c] - now[c]);
                        // The two steps are opposite but scaled by each pixel's own weight: a
                        // difference of 3 with weights 2 and 1 gives 6 here and -3 there.
                        away[c] = weight_[j] * (now[c] - there[c]);
                    }
                    // The cross term: moving pixel i by here moves the gradient at j by mixed(j - i).
                    const std::size_t offset = static_cast<std::size_t>((dy + SeenError::REACH) * SeenError::SIDE + dx + SeenError::REACH);
                    float cross = 0;
                    for (std::size_t c = 0; c < 3; ++c) {
                        for (std::size_t cPrime = 0; cPrime < 3; ++cPrime) {
                            cross += away[c] * seen_.mixed(c, cPrime)[offset] * here[cPrime];
                        }
                    }
                    // Both changeOf calls read the gradient from before the exchange, so neither
                    // knows of the other's step. The cross term makes up for it, as 2ab does in (a
                    // + b)^2 = a^2 + b^2 + 2ab.
                    const float error = changeOf(at, here) + changeOf(padded(nx, ny), away) + 2 * cross;
                    const float total =
                        breakCost_ > 0 ? error + breakCost_ * static_cast<float>(swapBreaks(indices, x, i, nx, j)) : error;
                    if (total < bestSwap) {
                        bestSwap = total;
                        bestSwapError = error;
                        partner = j;
                        stepHere = here;
                        stepThere = away;
                    }
                }
            }
            // Both pixels have moved, so both steps must reach the gradient. The partner was kept
            // as a plain index and is split into column and row again for padded.
            if (partner != i) {
                std::swap(indices[i], indices[partner]);
                change += bestSwapError;
                changed += 2;
                moveGradient(at, stepHere);
                const int px = static_cast<int>(partner % static_cast<std::size_t>(width_));
                const int py = static_cast<int>(partner / static_cast<std::size_t>(width_));
                moveGradient(padded(px, py), stepThere);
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
