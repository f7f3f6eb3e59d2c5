/*
 * Decides which pixels of a group take a palette colour and which share one YJK group, by trying
 * sets of palette pixels held as bit masks. Each pixel's nearest palette colour is priced once, so
 * a set's palette part is a plain sum and only the remaining pixels need searchGroup. Sets are
 * tried from the cheapest palette part up, and the best total so far limits each search and ends
 * the loop.
 */
#include "encode/search/sc10_best_group.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace kavrilo {

namespace {

constexpr int SETS = 1 << YJK_GROUP_PIXELS;

bool inSet(int set, std::size_t pixel)
{
    return (set >> pixel & 1) != 0;
}

}  // namespace

Sc10Choice bestSc10Group(const GroupColours& targets, const PictureColours& palette, const FoundGroup& alone,
                         SearchReach reach, PaletteSets sets, GroupCost cost, int transparent)
{
    std::array<std::int8_t, YJK_GROUP_PIXELS> nearest{};
    std::array<std::int64_t, YJK_GROUP_PIXELS> nearestError{};
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        if (inSet(transparent, i)) {
            continue;  // colour 0 at no error
        }
        nearestError[i] = std::numeric_limits<std::int64_t>::max();
        for (std::size_t c = 0; c < palette.size(); ++c) {
            const std::int64_t error = pixelCost(cost, palette[c], targets[i]);
            // On equal errors the lower colour number stays.
            if (error < nearestError[i]) {
                nearestError[i] = error;
                nearest[i] = static_cast<std::int8_t>(c + 1);
            }
        }
    }
    // Transparent pixels rule out the group that is all YJK, so its error then starts at the
    // maximum.
    Sc10Choice best{Sc10Group{alone.group, {YJK_PIXEL, YJK_PIXEL, YJK_PIXEL, YJK_PIXEL}},
                    transparent == 0 ? alone.error : std::numeric_limits<std::int64_t>::max()};
    int allowed = transparent;  // the pixels a set may take
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        const Colour inYjk = yjkColour(alone.group.y[i], alone.group.j, alone.group.k);
        if (sets == PaletteSets::All || nearestError[i] < pixelCost(cost, inYjk, targets[i])) {
            allowed |= 1 << i;
        }
    }
    std::array<std::pair<std::int64_t, int>, SETS - 1> order{};  // the palette part, the set
    std::size_t count = 0;
    for (int set = 1; set < SETS; ++set) {
        // With transparent 0b0001 and allowed 0b0011, only sets 1 and 3 pass.
        if ((set & ~allowed) != 0 || (set & transparent) != transparent) {
            continue;
        }
        std::int64_t part = 0;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            part += inSet(set, i) ? nearestError[i] : 0;
        }
        order[count++] = {part, set};
    }
    std::sort(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t n = 0; n < count; ++n) {
        const auto [fromPalette, set] = order[n];
        if (fromPalette >= best.error) {
            break;  // in order: every later set's palette part is as large
        }
        GroupColours rest{};
        std::array<std::size_t, YJK_GROUP_PIXELS> restPixel{};
        std::size_t restCount = 0;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            if (!inSet(set, i)) {
                restPixel[restCount] = i;
                rest[restCount++] = targets[i];
            }
        }
        Sc10Choice trial;
        trial.error = fromPalette;
        if (restCount > 0) {
            // The search gets what the palette part leaves: with a best of 1000 and 300 spent,
            // 700.
            const std::optional<FoundGroup> yjk =
                searchGroup(std::span(rest).first(restCount), YAE_Y_STEP, best.error - fromPalette, reach, cost);
            if (!yjk) {
                continue;
            }
            trial.group.yjk.j = yjk->group.j;
            trial.group.yjk.k = yjk->group.k;
            // Undoes the packing of rest: for set 0b0101, y[0] and y[1] belong to pixels 1 and 3.
            for (std::size_t r = 0; r < restCount; ++r) {
                trial.group.yjk.y[restPixel[r]] = yjk->group.y[r];
            }
            trial.error += yjk->error;
        }
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            if (inSet(set, i)) {
                trial.group.paletteColour[i] = nearest[i];
            }
        }
        // Needs no comparison here: a full set passed the check at the top of the loop, and
        // searchGroup was given the remaining error as its limit.
        best = trial;
    }
    return best;
}

}  // namespace kavrilo
