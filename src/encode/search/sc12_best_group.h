// The best SCREEN 12 group for four colours: the (J, K, Y0..Y3) whose colours, as the MSX2+ shows
// them (yjkColour), are nearest to the four targets: the least sum of the pixels' errors under a
// GroupCost (the squared differences of the 8-bit samples, or EyeCost's, which also weighs a tint
// on a near-neutral target), over all 64 x 64 chroma pairs and 32 Y per pixel. The search is exact
// without trying the 4096 x 4 x 32 cases; sc12_best_group.cpp tells how. /Q9 encodes every group
// of a line with it (encode/line/sc12_best_line.h).
//
// The same search serves SCREEN 10 and 11 (encode/search/sc10_best_group.h), whose groups show some
// pixels from the palette and the others in YJK with even Y only: searchGroup finds the best
// group for any one to four of a group's pixels, with every Y a multiple of a step, among the
// groups better than a bound (the best found so far for another choice of palette pixels).
#pragma once

#include "core/sc12_group.h"
#include "encode/search/eye_cost.h"

#include <optional>
#include <span>

namespace kavrilo {

// Local: the end of the search's first descent (see locallyBestGroup).
enum class SearchReach { Exact, Local };

struct FoundGroup {
    Sc12Group group;  // y[i] for the targets' pixels, in their order
    std::int64_t error = 0;  // the sum of their errors under the search's GroupCost
};

// The best group for 1 to 4 targets, each Y a multiple of yStep (1, or 2 for Y with its lowest
// bit 0), if one has an error below bound. Of groups of equal error, the one found first.
std::optional<FoundGroup> searchGroup(std::span<const Colour> targets, int yStep, std::int64_t bound, SearchReach reach,
                                      GroupCost cost);

// The exact optimum. Of groups of equal error, the one found first.
Sc12Group bestGroup(const GroupColours& targets, GroupCost cost);

// The end of the search's first descent: a (J, K) that none of its eight neighbours beats, each
// pixel with its best Y for it. Mostly the optimum, in a third of the time; /Q8 uses it, since it
// passes on whatever a group misses.
Sc12Group locallyBestGroup(const GroupColours& targets, GroupCost cost);

}  // namespace kavrilo
