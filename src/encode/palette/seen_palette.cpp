/*
 * Alternates between fitting the pixels to the palette and the palette to the pixels. seenPalette
 * diffuses a first rendering into entries, then each round lets SeenSearch improve entries for the
 * present codes and derives new codes from its gradients and weights. Entries in use move first,
 * and those out of use then take the colours still missed, both through nearestFreeCode. With at
 * least one round, the loop is left only after a rendering with the codes returned, so palette and
 * entries match.
 */
#include "encode/palette/seen_palette.h"

#include "encode/palette/msx2_colours.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/seen_search.h"
#include "perception/colour_space.h"
#include "perception/seen_error.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace kavrilo {

namespace {

// An entry out of use takes a pixel's colour only where the pixel is shown at least this far
// from it (CIE76): below, the picture has no colour that the palette lacks.
constexpr float LEAST_MISSED_DISTANCE = 3;

// The nearest of the 512 to a light in CIELAB that no other entry has.
int nearestFreeCode(const FloatColour& light, const PaletteCodes& codes, std::size_t entry)
{
    // The entry's own colour counts as free, so it may stay where it is. The strict comparison
    // gives ties to the lower code. The result is -1 only if the other entries hold all 512 codes,
    // which a smaller palette cannot do.
    const FloatLab wanted = tabledLab()(light.red, light.green, light.blue);
    int best = -1;
    float bestDistance = 0;
    for (std::size_t code = 0; code < MSX2_COLOURS; ++code) {
        bool taken = false;
        for (std::size_t other = 0; other < codes.size(); ++other) {
            taken = taken || (other != entry && codes[other] == static_cast<int>(code));
        }
        const float distance = squaredDistance(msx2Colours()[code].lab, wanted);
        if (!taken && (best < 0 || distance < bestDistance)) {
            best = static_cast<int>(code);
            bestDistance = distance;
        }
    }
    return best;
}

FloatColour limited(const FloatColour& light)
{
    return {std::clamp(light.red, 0.f, 1.f), std::clamp(light.green, 0.f, 1.f), std::clamp(light.blue, 0.f, 1.f)};
}

}  // namespace

PaletteCodes seenPalette(const ScreenAverages& averages, PaletteCodes start, const LightDiffusion& how,
                         const SeenError& seen, float runPreference, WorkerPool& pool,
                         std::vector<std::uint8_t>& entries, int rounds)
{
    const std::size_t width = averages.width();
    std::vector<FloatColour> light(width * averages.lines());
    std::vector<FloatLab> lab(light.size());
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            const std::size_t i = y * width + x;
            light[i] = lightOf(averages.at(x, y));
            lab[i] = tabledLab()(light[i].red, light[i].green, light[i].blue);
        }
    }
    PaletteCodes codes = std::move(start);
    entries.resize(light.size());
    diffuseInLight(light, width, PaletteLookup(codes), how, entries);
    // Made once, as the picture is the same in every round; only the colours and entries change.
    SeenSearch search(light, averages.width(), averages.lines(), seen, runPreference);
    for (int round = 0; round < rounds; ++round) {
        std::vector<FloatColour> colours;
        for (const int code : codes) {
            colours.push_back(msx2Colours()[static_cast<std::size_t>(code)].light);
        }
        search.render(colours, entries, SEEN_PALETTE_SWEEPS, pool);
        if (round + 1 == rounds) {
            break;
        }
        std::vector<std::array<double, 3>> gradients(codes.size(), {0, 0, 0});
        std::vector<double> squaredWeights(codes.size(), 0);
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::array<double, 3> gradient = search.weightedGradient(i);
            for (std::size_t c = 0; c < 3; ++c) {
                gradients[entries[i]][c] += gradient[c];
            }
            // A sum that stays 0 marks the entry as out of use, which is what the two loops over
            // the codes below go by.
            squaredWeights[entries[i]] += search.weight(i) * search.weight(i);
        }
        PaletteCodes moved = codes;
        for (std::size_t k = 0; k < codes.size(); ++k) {
            if (squaredWeights[k] == 0) {
                continue;
            }
            const std::array<double, 3> step = seen.flatStep(gradients[k], squaredWeights[k]);
            const Opponent now = opponentOfLinear(msx2Colours()[static_cast<std::size_t>(codes[k])].light);
            const FloatColour wanted =
                linearOfOpponent({now.luminance + step[0], now.redGreen + step[1], now.blueYellow + step[2]});
            // Searched against moved, not codes: an entry sees the new colours of those before it
            // and the old ones of those after, so it never takes a colour that another holds. The
            // step can lead outside 0..1, hence the limit.
            moved[k] = nearestFreeCode(limited(wanted), moved, k);
        }
        // Each pixel's distance from its nearest colour so far, shown or newly given.
        std::vector<float> missed(light.size());
        for (std::size_t i = 0; i < light.size(); ++i) {
            missed[i] = squaredDistance(lab[i], msx2Colours()[static_cast<std::size_t>(moved[entries[i]])].lab);
        }
        for (std::size_t k = 0; k < codes.size(); ++k) {
            if (squaredWeights[k] != 0) {
                continue;
            }
            const auto farthest = static_cast<std::size_t>(std::max_element(missed.begin(), missed.end()) - missed.begin());
            // The distances are squared, hence 3 * 3 = 9. The maximum never rises as colours are
            // given out, so once it is below this no later entry would find a pixel either.
            if (missed[farthest] < LEAST_MISSED_DISTANCE * LEAST_MISSED_DISTANCE) {
                break;
            }
            moved[k] = nearestFreeCode(light[farthest], moved, k);
            const FloatLab given = msx2Colours()[static_cast<std::size_t>(moved[k])].lab;
            for (std::size_t i = 0; i < light.size(); ++i) {
                // Pixels close to the new colour no longer count as missed, so the next entry out
                // of use looks for what is still lacking.
                missed[i] = std::min(missed[i], squaredDistance(lab[i], given));
            }
        }
        if (moved == codes) {
            break;
        }
        codes = std::move(moved);
    }
    return codes;
}

}  // namespace kavrilo
