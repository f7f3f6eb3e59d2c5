/*
 * Encodes a picture for SCREEN 10 and 11, group by group. A first pass finds the best YJK of each
 * group alone and records how far each pixel misses; those misses weight the k-means that picks
 * the palette. A second pass has bestSc10Group settle each group against that palette and packs
 * the result into the bitmap. Without diffusion the second pass reuses the groups of the first and
 * spreads its lines over the pool; with diffusion it searches each group again, in order, because
 * its targets depend on the groups before. sc10Palette stops once the palette is known.
 */
#include "encode/screen/sc10_palette_groups.h"

#include "core/colour_line.h"
#include "core/palette_table.h"
#include "core/screen_geometry.h"
#include "perception/colour_space.h"
#include "encode/diffusion/group_diffusion.h"
#include "encode/palette/k_means.h"
#include "encode/search/sc10_best_group.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <span>
#include <vector>

namespace kavrilo {

namespace {

// A pixel whose three samples each miss by 4 has an error of 3 x 16 = 48 and so gets no weight.
constexpr int WEIGHT_FLOOR = 48;  // 16 a sample
constexpr std::size_t KMEANS_STRIDE = 3;
constexpr int KMEANS_ROUNDS = 8;

// Rounds up, so that a width that is not a multiple of four keeps its last, partial group: 254
// pixels give 257 / 4 = 64 groups, as 256 do.
std::uint16_t groupsAcross(const ScreenAverages& averages)
{
    return static_cast<std::uint16_t>((averages.width() + YJK_GROUP_PIXELS - 1) / YJK_GROUP_PIXELS);
}

// The diffusion pays back what a group misses, so its quicker local search keeps the squared
// samples; the groups left as they are are judged by the eye.
GroupCost costOf(SearchReach reach)
{
    return reach == SearchReach::Exact ? GroupCost::Eye : GroupCost::Samples;
}

// The bound is the largest value there is, so that no earlier result rules a group out; this is
// why the result is dereferenced without a check.
FoundGroup bestAlone(const GroupColours& targets, SearchReach reach)
{
    return *searchGroup(targets, YAE_Y_STEP, std::numeric_limits<std::int64_t>::max(), reach, costOf(reach));
}

// work(y) for every lineStep-th line, line y on thread (y / lineStep) % threads.
template <typename Work>
void overLines(WorkerPool& pool, std::uint16_t lines, std::uint16_t lineStep, const Work& work)
{
    pool.run([&](unsigned t) {
        for (std::size_t y = std::size_t{t} * lineStep; y < lines; y += std::size_t{pool.threads()} * lineStep) {
            work(static_cast<std::uint16_t>(y));
        }
    });
}

// Step 1's groups alone on every lineStep-th line: the groups, and each pixel's error in its
// group (-1 on the other lines).
struct GroupsAlone {
    std::vector<FoundGroup> groups;
    std::vector<int> pixelError;
};

GroupsAlone groupsAlone(const ScreenAverages& averages, std::uint16_t lineStep, SearchReach reach, WorkerPool& pool)
{
    const std::uint16_t across = groupsAcross(averages);
    GroupsAlone alone{std::vector<FoundGroup>(std::size_t{across} * averages.lines()),
                      std::vector<int>(std::size_t{averages.width()} * averages.lines(), -1)};
    overLines(pool, averages.lines(), lineStep, [&](std::uint16_t y) {
        for (std::uint16_t g = 0; g < across; ++g) {
            const auto x0 = static_cast<std::uint16_t>(g * YJK_GROUP_PIXELS);
            const GroupColours targets = groupAt(averages.line(y), x0);
            const FoundGroup found = bestAlone(targets, reach);
            alone.groups[std::size_t{y} * across + g] = found;
            // The second condition leaves out the padding of a partial last group: those pixels
            // have no place in pixelError, and their index would fall on the next line.
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS && x0 + i < averages.width(); ++i) {
                const Colour shown = yjkColour(found.group.y[i], found.group.j, found.group.k);
                alone.pixelError[std::size_t{y} * averages.width() + x0 + i] = squaredError(shown, targets[i]);
            }
        }
    });
    return alone;
}

std::uint8_t nearestLevel(float value)
{
    std::uint8_t best = 0;
    for (std::uint8_t n = 1; n < 8; ++n) {
        // The distance is taken between shown values, not level numbers, since that is what the
        // centre is measured in. The strict comparison keeps the lower level when two are equally
        // near.
        if (std::fabs(showLevel3On(n, Machine::Msx2Plus) - value) < std::fabs(showLevel3On(best, Machine::Msx2Plus) - value)) {
            best = n;
        }
    }
    return best;
}

// Step 1's k-means; every colour black when YJK serves every pixel well.
ScreenPalette weightedPalette(const ScreenAverages& averages, const std::vector<int>& pixelError)
{
    std::vector<WeightedPoint> points;
    for (std::size_t i = 0; i < pixelError.size(); i += KMEANS_STRIDE) {
        const int weight = pixelError[i] - WEIGHT_FLOOR;
        const auto x = static_cast<std::uint16_t>(i % averages.width());
        const auto y = static_cast<std::uint16_t>(i / averages.width());
        // An error of 60 gives weight 12, and one of 48 or less drops the pixel. Lines that step 1
        // skipped hold -1 and drop out too, as do transparent pixels, whose colour must not pull
        // the palette.
        if (pixelError[i] >= 0 && weight > 0 && !averages.isTransparent(x, y)) {
            const Colour colour = averages.at(x, y);
            points.push_back({{static_cast<float>(colour.red), static_cast<float>(colour.green), static_cast<float>(colour.blue)},
                              static_cast<float>(weight)});
        }
    }
    ScreenPalette palette{};
    const std::vector<Centre> centres = kMeans(points, PICTURE_COLOURS, KMEANS_ROUNDS);
    // Colour 0 is left out and stays black, as does any entry for which there is no centre.
    for (std::size_t c = 0; c < centres.size(); ++c) {
        palette[c + 1] = {nearestLevel(centres[c][0]), nearestLevel(centres[c][1]), nearestLevel(centres[c][2])};
    }
    return palette;
}

// The transparent pixels of the group at x0 of line y, bit i for pixel i.
int transparentOfGroup(const ScreenAverages& averages, std::uint16_t x0, std::uint16_t y)
{
    int set = 0;
    for (std::uint16_t i = 0; i < YJK_GROUP_PIXELS && x0 + i < averages.width(); ++i) {
        // Transparent pixels 0 and 3 give 1 | 8 = 9. Pixels beyond the picture's width leave their
        // bit at 0, so padding counts as opaque.
        set |= averages.isTransparent(static_cast<std::uint16_t>(x0 + i), y) ? 1 << i : 0;
    }
    return set;
}

// Packs the group into its place in the bitmap and returns its bytes.
Sc12GroupBytes storeGroup(const Sc10Group& group, std::span<std::uint8_t> bitmap, std::uint16_t x0, std::uint16_t y)
{
    const Sc12GroupBytes bytes = packSc10Group(group);
    // x0 serves as a byte offset as well, because a pixel takes one byte here. The copy is not
    // checked: the bitmap must reach to the end of line y.
    std::copy(bytes.begin(), bytes.end(), bitmap.begin() + std::ptrdiff_t{y} * LINE_BYTES + x0);
    return bytes;
}

GroupsAlone stepOnesGroups(const ScreenAverages& averages, Dither dither, WorkerPool& pool)
{
    const bool diffuse = dither == Dither::Diffuse;
    // The skipped lines leave default groups behind. That is harmless with diffusion, which reads
    // only the errors; without it each line's groups are read again, so the step must stay 1.
    return groupsAlone(averages, diffuse ? 2 : 1, diffuse ? SearchReach::Local : SearchReach::Exact, pool);
}

}  // namespace

ScreenPalette sc10Palette(const ScreenAverages& averages, Dither dither, WorkerPool& pool)
{
    return weightedPalette(averages, stepOnesGroups(averages, dither, pool).pixelError);
}

ScreenPalette encodeSc10Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool,
                               std::span<std::uint8_t> bitmap, const std::optional<ScreenPalette>& imposed)
{
    // Without diffusion step 1 runs even for an imposed palette, since its groups are passed on to
    // bestSc10Group below.
    const bool diffuse = dither == Dither::Diffuse;
    // The diffusion needs step 1's groups only for the palette.
    const GroupsAlone alone = diffuse && imposed ? GroupsAlone{} : stepOnesGroups(averages, dither, pool);
    const ScreenPalette palette = imposed ? *imposed : weightedPalette(averages, alone.pixelError);
    const PaletteColours shownPalette = paletteColours(palette, Machine::Msx2Plus);
    PictureColours pictureColours;
    // Colour 0 is left out, so entry n here is colour n + 1 of the palette.
    std::copy(shownPalette.begin() + 1, shownPalette.end(), pictureColours.begin());

    const std::uint16_t across = groupsAcross(averages);
    // An imposed palette may be the picture's very colours, which only every set of palette
    // pixels is sure to find in each group.
    const PaletteSets sets = imposed ? PaletteSets::All : PaletteSets::Better;
    if (diffuse) {
        // One carry goes through the whole picture from line to line, so this loop cannot be
        // shared out over the pool.
        CarriedError carry;
        for (std::uint16_t y = 0; y < averages.lines(); ++y) {
            // The place holds the parity of the line and whether it is the last one; the last line
            // has no line below, so it gets an empty span of transparent pixels instead of a read
            // past the picture.
            const LinePlace place{static_cast<std::uint8_t>(y & 1), y + 1 == averages.lines()};
            const TransparentOfLines transparent{
                averages.transparentLine(y),
                place.last ? std::span<const std::uint8_t>{} : averages.transparentLine(static_cast<std::uint16_t>(y + 1))};
            diffuseGroupLine(
                place, averages.width(), carry, [&](std::uint16_t x0) { return groupAt(averages.line(y), x0); },
                [&](std::uint16_t x0, const GroupColours& targets) {
                    // The best YJK is searched anew, for the targets with the carried error in
                    // them; step 1's groups were found for the plain averages.
                    const Sc10Choice choice = bestSc10Group(targets, pictureColours, bestAlone(targets, SearchReach::Local),
                                                            SearchReach::Local, sets, costOf(SearchReach::Local),
                                                            transparentOfGroup(averages, x0, y));
                    // The colours are worked out from the bytes just stored, so that the error
                    // passed on is that of the group as it will be shown, rounding included.
                    return sc10GroupColours(storeGroup(choice.group, bitmap, x0, y), shownPalette);
                },
                transparent);
        }
    } else {
        // No group looks at another here, and each one writes its own bytes, so the order of the
        // lines does not matter.
        overLines(pool, averages.lines(), 1, [&](std::uint16_t y) {
            for (std::uint16_t g = 0; g < across; ++g) {
                const auto x0 = static_cast<std::uint16_t>(g * YJK_GROUP_PIXELS);
                const Sc10Choice choice = bestSc10Group(groupAt(averages.line(y), x0), pictureColours,
                                                        alone.groups[std::size_t{y} * across + g], SearchReach::Exact,
                                                        PaletteSets::All, costOf(SearchReach::Exact),
                                                        transparentOfGroup(averages, x0, y));
                storeGroup(choice.group, bitmap, x0, y);
            }
        });
    }
    return palette;
}

}  // namespace kavrilo
