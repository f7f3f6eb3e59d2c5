/*
 * Improves a palette by small moves, one entry at a time, keeping a change only when the objective
 * falls. Both public searches build an objective and hand it to the same loop, which copies it for
 * each thread, scores an entry's trials in parallel and then picks the winner on the calling
 * thread. A separate function chooses the picture lines that a region for the search is made of.
 */
#include "encode/palette/palette_search.h"

#include "encode/palette/msx2_colours.h"
#include "encode/palette/palette_objective.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace kavrilo {

namespace {

constexpr std::uint16_t BAND_LINES = 8;
constexpr int SWEEPS = 2;

// One level of one channel down or up, or of all three together, in the order in which equal
// objectives are decided.
constexpr std::array<std::array<int, 3>, 8> MOVES = {{
    {-1, -1, -1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}, {0, 0, 1}, {0, 1, 0}, {1, 0, 0}, {1, 1, 1},
}};

// The palettes that move entry c to a colour not in the palette.
std::vector<PaletteCodes> movesOf(const PaletteCodes& codes, std::size_t c)
{
    std::vector<PaletteCodes> trials;
    const PaletteLevels levels = levelsOfCode(codes[c]);
    for (const std::array<int, 3>& move : MOVES) {
        const int red = levels.red + move[0];
        const int green = levels.green + move[1];
        const int blue = levels.blue + move[2];
        // A move that leaves the range 0 to 7 is dropped, not clamped: from 7, 3, 0 the moves of
        // all three channels fail, as do red up and blue down, which leaves four.
        if (std::min({red, green, blue}) < 0 || std::max({red, green, blue}) > 7) {
            continue;
        }
        const int code = codeOf(red, green, blue);
        // Keeps the codes of a palette distinct, since a second copy of a colour would waste an
        // entry.
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
            PaletteCodes trial = codes;
            trial[c] = code;
            trials.push_back(trial);
        }
    }
    return trials;
}

PaletteCodes searchedFrom(PaletteCodes start, const PaletteObjective& objective, WorkerPool& pool)
{
    // Scoring writes to an objective's buffers, so each thread gets its own copy; they share only
    // the region, which is read and not changed.
    std::vector<PaletteObjective> objectives(pool.threads(), objective);
    PaletteCodes codes = std::move(start);
    double best = objectives[0](codes);
    for (int sweep = 0; sweep < SWEEPS; ++sweep) {
        bool kept = false;
        for (std::size_t c = 0; c < codes.size(); ++c) {
            const std::vector<PaletteCodes> trials = movesOf(codes, c);
            std::vector<double> values(trials.size());
            // Thread t writes only values[t], values[t + threads] and so on, so no two threads
            // write the same element and no lock is needed.
            pool.run([&](unsigned t) {
                for (std::size_t i = t; i < trials.size(); i += pool.threads()) {
                    values[i] = objectives[t](trials[i]);
                }
            });
            for (std::size_t i = 0; i < trials.size(); ++i) {
                // The strict comparison leaves ties with the present palette, or with the earlier
                // move. Every trial was made from the palette as it stood before this entry's
                // turn, so a later winner replaces an earlier one and their moves do not add up.
                if (values[i] < best) {
                    best = values[i];
                    codes = trials[i];
                    kept = true;
                }
            }
        }
        // A sweep without a gain leaves the palette as it was, so another would score the same
        // trials again.
        if (!kept) {
            break;
        }
    }
    return codes;
}

}  // namespace

std::vector<std::uint16_t> searchedLines(std::uint16_t lines, std::uint16_t bandStep)
{
    std::vector<std::uint16_t> searched;
    for (std::uint16_t y = 0; y < lines; ++y) {
        if (y / BAND_LINES % bandStep == 0) {
            searched.push_back(y);
        }
    }
    return searched;
}

PaletteCodes searchedPalette(const PictureRegion& region, PaletteCodes start, const LightDiffusion& how, WorkerPool& pool)
{
    return searchedFrom(std::move(start), PaletteObjective(region, how), pool);
}

PaletteCodes searchedPalette(const PictureRegion& region, PaletteCodes start, const RegionRendering& rendering,
                             double noiseWeight, WorkerPool& pool)
{
    return searchedFrom(std::move(start), PaletteObjective(region, rendering, noiseWeight), pool);
}

}  // namespace kavrilo
