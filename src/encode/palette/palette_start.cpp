/*
 * Picks a first palette from the picture itself: sampled pixels become points in CIELAB, k-means
 * gathers them into centres, and each centre claims a colour that the machine can show.
 * Transparency is settled before the sampling, so that the clustering has points to work on even
 * when every sample is transparent.
 */
#include "encode/palette/palette_start.h"

#include "encode/palette/k_means.h"
#include "encode/palette/msx2_colours.h"
#include "perception/colour_space.h"

#include <array>
#include <cstdint>
#include <vector>

namespace kavrilo {

namespace {

constexpr int SAMPLE_STEP = 2;  // in both directions
constexpr int KMEANS_ROUNDS = 10;

// Looks at the same grid of pixels as the sampling below. An opaque pixel between the samples does
// not count: skipping the transparent ones would then leave k-means no points.
bool hasOpaqueSample(const ScreenAverages& averages)
{
    for (std::uint16_t y = 0; y < averages.lines(); y += SAMPLE_STEP) {
        for (std::uint16_t x = 0; x < averages.width(); x += SAMPLE_STEP) {
            if (!averages.isTransparent(x, y)) {
                return true;
            }
        }
    }
    return false;
}

}  // namespace

PaletteCodes startingPalette(const ScreenAverages& averages, std::size_t entries)
{
    std::vector<WeightedPoint> points;
    // Transparent pixels are no part of the picture shown; a picture of nothing else takes them.
    const bool opaqueOnly = averages.hasTransparent() && hasOpaqueSample(averages);
    for (std::uint16_t y = 0; y < averages.lines(); y += SAMPLE_STEP) {
        for (std::uint16_t x = 0; x < averages.width(); x += SAMPLE_STEP) {
            if (opaqueOnly && averages.isTransparent(x, y)) {
                continue;
            }
            const FloatColour light = lightOf(averages.at(x, y));
            const FloatLab lab = tabledLab()(light.red, light.green, light.blue);
            points.push_back({{lab.lightness, lab.a, lab.b}, 1});
        }
    }
    const std::vector<Centre> centres = kMeans(points, entries, KMEANS_ROUNDS);
    PaletteCodes codes(entries);
    // Two centres may lie nearest to the same colour; the earlier one takes it and the later gets
    // its nearest among those left, so the codes stay distinct.
    std::array<bool, MSX2_COLOURS> taken{};
    for (std::size_t c = 0; c < entries; ++c) {
        const FloatLab centre{centres[c][0], centres[c][1], centres[c][2]};
        // One past the last code stands for none found yet, so the first free code is accepted
        // without a comparison.
        std::size_t best = MSX2_COLOURS;
        for (std::size_t code = 0; code < MSX2_COLOURS; ++code) {
            // Strictly nearer is required, so of equally near colours the lowest code wins.
            if (!taken[code] && (best == MSX2_COLOURS || squaredDistance(msx2Colours()[code].lab, centre) <
                                                             squaredDistance(msx2Colours()[best].lab, centre))) {
                best = code;
            }
        }
        taken[best] = true;
        codes[c] = static_cast<int>(best);
    }
    return codes;
}

}  // namespace kavrilo
