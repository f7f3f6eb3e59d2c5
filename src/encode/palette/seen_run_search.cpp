/*
 * Improves a rendering run by run, pricing each run's choices from a gradient that is kept
 * current. searchSc2Runs builds a SeenGradient for the runs as given, then sweeps; the callback
 * goes to SeenRuns::sweepTile, which calls searchRun for each run of its tile. searchRun works on
 * local copies, and only on a win passes the changed pixels to SeenGradient::move and stores the
 * run. The next run is therefore priced with the changes already made around it.
 */
#include "encode/palette/seen_run_search.h"

#include "encode/palette/seen_gradient.h"
#include "encode/search/sc2_best_pair.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

namespace kavrilo {

namespace {

// At 256 x 192, 49152 pixels, a sweep with 98 changes ends the search (98 * 500 = 49000) and one
// with 99 lets it go on (49500).
constexpr std::size_t PIXELS_A_CHANGE_TO_GO_ON = 500;
// Three runs: a tile must be at least REACH across, and hold whole runs.
constexpr int TILE_WIDTH = 3 * SC2_RUN_PIXELS;
constexpr int RUN = SC2_RUN_PIXELS;
constexpr std::uint8_t FIRST_COLOUR = 1;  // colour 0 shows the backdrop
constexpr std::uint8_t COLOUR_NUMBERS = 16;

using Vector = std::array<double, OPPONENT_CHANNELS>;
using Block = std::array<Vector, OPPONENT_CHANNELS>;

Vector times(const Block& a, const Vector& v)
{
    Vector result{};
    for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
        result[c] = a[c][0] * v[0] + a[c][1] * v[1] + a[c][2] * v[2];
    }
    return result;
}

double dot(const Vector& one, const Vector& two)
{
    return one[0] * two[0] + one[1] * two[1] + one[2] * two[2];
}

Vector vectorOf(const OpponentArray& o)
{
    return {o[0], o[1], o[2]};
}

// One object serves all threads of a sweep. Its tables are only read after the constructor, and a
// tile's work writes only that tile's runs and the gradient within REACH of it, which the phases
// of SeenGradient keep apart.
class SeenRuns {
public:
    // The runs must not use colour 0, whose table entries stay zero. Runs a line are rounded up: a
    // width of 250 gives (250 + 7) / 8 = 32, the last with 2 pixels.
    SeenRuns(SeenGradient& gradient, std::span<const FloatColour> light, std::span<Sc2Run> runs)
        : gradient_(gradient), runs_(runs), runsAcross_((gradient.width() + RUN - 1) / RUN)
    {
        for (std::uint8_t colour = FIRST_COLOUR; colour < COLOUR_NUMBERS; ++colour) {
            opponents_[colour] = vectorOf(opponentArray(light[colour]));
            luminance_[colour] = luminanceOf(light[colour]);
        }
        const SeenError& seen = gradient.seen();
        for (int v = -(RUN - 1); v < RUN; ++v) {
            // The middle row of the kernel, v pixels from its centre. RUN - 1 must be at most
            // REACH, or the index would slip into a neighbouring row.
            const auto offset = static_cast<std::size_t>(SeenError::REACH * SeenError::SIDE + SeenError::REACH + v);
            for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
                for (std::size_t cPrime = 0; cPrime < OPPONENT_CHANNELS; ++cPrime) {
                    along_[static_cast<std::size_t>(v + RUN - 1)][c][cPrime] = seen.mixed(c, cPrime)[offset];
                }
            }
        }
    }

    std::vector<OpponentArray> shown() const
    {
        std::vector<OpponentArray> result(static_cast<std::size_t>(gradient_.width()) * static_cast<std::size_t>(gradient_.height()));
        for (int y = 0; y < gradient_.height(); ++y) {
            for (int x = 0; x < gradient_.width(); ++x) {
                const Vector& o = opponents_[sc2PixelColour(runAt(x, y), static_cast<unsigned>(x % RUN))];
                result[indexOf(x, y)] = {static_cast<float>(o[0]), static_cast<float>(o[1]), static_cast<float>(o[2])};
            }
        }
        return result;
    }

    int sweepTile(const SeenTile& tile, double& change)
    {
        int changed = 0;
        change = 0;
        for (int y = tile.top; y < tile.bottom; ++y) {
            // Tiles are whole runs wide (3 * 8 = 24 pixels), so left is always the start of a run
            // and no run is split between two tiles.
            for (int left = tile.left; left < tile.right; left += RUN) {
                changed += searchRun(left, y, change);
            }
        }
        return changed;
    }

private:
    std::size_t indexOf(int x, int y) const
    {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(gradient_.width()) + static_cast<std::size_t>(x);
    }
    Sc2Run& runAt(int x, int y) const
    {
        return runs_[static_cast<std::size_t>(y) * static_cast<std::size_t>(runsAcross_) + static_cast<std::size_t>(x / RUN)];
    }
    // A(k - l): how pixel l's error moves the gradient at pixel k of the run.
    const Block& between(int k, int l) const { return along_[static_cast<std::size_t>(k - l + RUN - 1)]; }

    // The run at (left, y) given its best pair and pattern; returns the pixels changed.
    int searchRun(int left, int y, double& change);

    SeenGradient& gradient_;
    std::span<Sc2Run> runs_;
    int runsAcross_;
    std::array<Vector, COLOUR_NUMBERS> opponents_{};
    std::array<float, COLOUR_NUMBERS> luminance_{};
    std::array<Block, 2 * RUN - 1> along_{};
};

// Takes the run's own error out of the gradient, prices the 15 one-colour runs, then reaches the
// patterns of each pair by single flips from one of them. If nothing beats the present run, it
// returns 0 and leaves run, gradient and change as they were.
int SeenRuns::searchRun(int left, int y, double& change)
{
    const int count = std::min(RUN, gradient_.width() - left);
    Sc2Run& run = runAt(left, y);
    std::array<std::size_t, RUN> at{};
    std::array<double, RUN> w{};
    std::array<std::uint8_t, RUN> now{};
    std::array<Vector, RUN> picture{};
    std::array<Vector, RUN> error{};
    std::array<Vector, RUN> g{};
    double squaredWeights = 0;
    for (int k = 0; k < count; ++k) {
        const std::size_t i = indexOf(left + k, y);
        at[k] = gradient_.padded(left + k, y);
        w[k] = gradient_.weight(i);
        squaredWeights += w[k] * w[k];
        now[k] = sc2PixelColour(run, static_cast<unsigned>(k));
        picture[k] = vectorOf(gradient_.picture(i));
        for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
            error[k][c] = w[k] * (opponents_[now[k]][c] - picture[k][c]);
            g[k][c] = gradient_.gradient(c, at[k]);
        }
    }
    // g0: the gradient without the run's own error; weighted: sum_l w_l A(k - l), and
    // pictured: sum_l A(k - l) w_l p_l, so that the gradient with the whole run in a is
    // g0 + weighted o_a - pictured.
    std::array<Vector, RUN> g0 = g;
    std::array<Block, RUN> weighted{};
    std::array<Vector, RUN> pictured{};
    for (int k = 0; k < count; ++k) {
        for (int l = 0; l < count; ++l) {
            const Block& a = between(k, l);
            const Vector moved = times(a, error[l]);
            const Vector seenPicture = times(a, picture[l]);
            for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
                g0[k][c] -= moved[c];
                pictured[k][c] += w[l] * seenPicture[c];
                for (std::size_t cPrime = 0; cPrime < OPPONENT_CHANNELS; ++cPrime) {
                    weighted[k][c][cPrime] += w[l] * a[c][cPrime];
                }
            }
        }
    }
    // The run's cost as it is, and with every pixel in one colour, on the same scale:
    // e . (g0 + g), the error and the gradient being those of the run's colours.
    double current = 0;
    // As g = g0 + A e, this is 2 e . g0 + e . A e, the terms of the squared error that involve the
    // run. What is left out is the same for every choice, so costs can be compared and subtracted.
    for (int k = 0; k < count; ++k) {
        current += dot(error[k], g0[k]) + dot(error[k], g[k]);
    }
    std::array<std::array<Vector, RUN>, COLOUR_NUMBERS> whole{};  // G: the gradient with the run in a
    std::array<double, COLOUR_NUMBERS> wholeCost{};
    for (std::uint8_t a = FIRST_COLOUR; a < COLOUR_NUMBERS; ++a) {
        for (int k = 0; k < count; ++k) {
            const Vector pull = times(weighted[k], opponents_[a]);
            Vector base{};
            for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
                whole[a][k][c] = g0[k][c] + pull[c] - pictured[k][c];
                base[c] = w[k] * (opponents_[a][c] - picture[k][c]);
            }
            wholeCost[a] += dot(base, g0[k]) + dot(base, whole[a][k]);
        }
    }
    // A change must win by more than the rounding, or two runs of equal cost would take turns.
    double best = current - 1e-6 * squaredWeights;
    std::uint8_t bestFirst = 0;
    std::uint8_t bestSecond = 0;
    unsigned bestChoices = 0;
    const unsigned patterns = 1U << count;
    for (std::uint8_t a = FIRST_COLOUR; a < COLOUR_NUMBERS; ++a) {
        // This settles the pattern with no pixel in b for every pair at once; the Gray code loop
        // below starts at step 1 and leaves it out.
        if (wholeCost[a] < best) {
            best = wholeCost[a];
            bestFirst = a;
            bestSecond = a;
            bestChoices = 0;
        }
        // b starts above a, since swapping the colours and inverting the pattern shows the same
        // pixels: 15 * 14 / 2 = 105 pairs.
        for (std::uint8_t b = a + 1; b < COLOUR_NUMBERS; ++b) {
            Vector d{};
            for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
                d[c] = opponents_[b][c] - opponents_[a][c];
            }
            std::array<double, RUN> along{};  // d^T A(v) d
            for (int v = 0; v < count; ++v) {
                // Only v >= 0 is worked out: together looks it up by the distance between k and l,
                // which counts on d^T A(v) d being the same for -v.
                along[static_cast<std::size_t>(v)] = dot(d, times(between(v, 0), d));
            }
            std::array<double, RUN> alone{};
            std::array<std::array<double, RUN>, RUN> together{};
            for (int k = 0; k < count; ++k) {
                // What pixel k adds when it alone turns from a to b. With w = 0.5, d . G = -2 and
                // along[0] = 1 that is 2 * 0.5 * -2 + 0.25 * 1 = -1.75.
                alone[k] = 2 * w[k] * dot(d, whole[a][k]) + w[k] * w[k] * along[0];
                for (int l = 0; l < count; ++l) {
                    // The 0 on the diagonal lets the flip loop below pass over k itself without a
                    // test.
                    together[k][l] = k == l ? 0 : 2 * w[k] * w[l] * along[static_cast<std::size_t>(std::abs(k - l))];
                }
            }
            // The least that any pattern of the pair can cost: every term that lowers it taken.
            double least = wholeCost[a];
            // For two pixels with alone -3 and 1 and together -2, the bound is wholeCost - 5,
            // while the best pattern, both in b, reaches wholeCost - 4. The bound can be too low
            // but not too high, so a pair skipped for it could not have won.
            for (int k = 0; k < count; ++k) {
                least += std::min(0.0, alone[k]);
                for (int l = k + 1; l < count; ++l) {
                    least += std::min(0.0, together[k][l]);
                }
            }
            if (least >= best) {
                continue;
            }
            double cost = wholeCost[a];
            unsigned choices = 0;
            for (unsigned step = 1; step < patterns; ++step) {
                // The lowest set bit of step names the one pixel to flip: steps 1, 2, 3, 4 flip
                // pixels 0, 1, 0, 2, and choices runs through 1, 3, 2, 6.
                const auto k = static_cast<std::size_t>(std::countr_zero(step));
                double flip = alone[k];
                for (int l = 0; l < count; ++l) {
                    if ((choices >> l & 1) != 0) {
                        flip += together[k][static_cast<std::size_t>(l)];
                    }
                }
                choices ^= 1U << k;
                // The bit is already toggled here: set means that k went to b and adds flip, clear
                // means that it went back to a and takes the same amount off.
                cost += (choices >> k & 1) != 0 ? flip : -flip;
                if (cost < best) {
                    best = cost;
                    bestFirst = a;
                    bestSecond = b;
                    bestChoices = choices;
                }
            }
        }
    }
    if (bestFirst == 0) {
        return 0;
    }
    // By now best is the cost of a real choice, no longer the threshold with its margin, so the
    // difference is the full gain, as a negative number.
    change += best - current;
    Sc2Run found{0, static_cast<std::uint8_t>(bestSecond << 4 | bestFirst)};
    for (int k = 0; k < count; ++k) {
        if ((bestChoices >> k & 1) != 0) {
            // choices counts pixels from bit 0, the pattern from bit 7: choices 5, which is pixels
            // 0 and 2, gives 0x80 | 0x20 = 0xA0.
            found.pattern |= static_cast<std::uint8_t>(0x80 >> k);
        }
    }
    // Past the picture's width the backdrop should show; the darker of the two comes nearest.
    if (luminance_[bestSecond] < luminance_[bestFirst]) {
        // With 2 pixels inside the picture this sets 0x3F, the six past it; with a full run of 8
        // it sets nothing.
        found.pattern |= static_cast<std::uint8_t>(0xFF >> count);
    }
    int changed = 0;
    for (int k = 0; k < count; ++k) {
        // Colours are compared, not pattern bits: if the pair is swapped, a pixel can keep its
        // colour under the other bit, and the gradient must then stay as it is.
        const std::uint8_t colour = sc2PixelColour(found, static_cast<unsigned>(k));
        if (colour == now[k]) {
            continue;
        }
        OpponentArray step{};
        for (std::size_t c = 0; c < OPPONENT_CHANNELS; ++c) {
            step[c] = static_cast<float>(w[k] * (opponents_[colour][c] - opponents_[now[k]][c]));
        }
        gradient_.move(at[k], step);
        ++changed;
    }
    run = found;
    return changed;
}

}  // namespace

double searchSc2Runs(std::span<const FloatColour> picture, int width, int height, std::span<const FloatColour> light,
                     std::span<Sc2Run> runs, const SeenError& seen, int sweeps, WorkerPool& pool)
{
    SeenGradient gradient(picture, width, height, seen);
    SeenRuns search(gradient, light, runs);
    // Needed only once: it sets the gradient for the runs as given, and each later change goes
    // through move, across all sweeps.
    gradient.find(search.shown(), pool);
    double change = 0;
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        const std::size_t changed = gradient.sweep(
            TILE_WIDTH, pool, [&](const SeenTile& tile, double& tileChange) { return search.sweepTile(tile, tileChange); },
            change);
        if (changed * PIXELS_A_CHANGE_TO_GO_ON < picture.size()) {
            break;
        }
    }
    return change;
}

}  // namespace kavrilo
