// SCREEN 10 and 11: the best group of four pixels (core/sc10_group.h) for four targets and a
// palette: each pixel either YJK with an even Y, sharing the group's chroma, or one of the
// palette's colours 1 to 15. Its error is the sum of its pixels' errors under a GroupCost, as the
// MSX2+ shows them.
//
// For a set S of the pixels shown from the palette, the least error is the sum over S of each
// pixel's error in its nearest palette colour, plus the best YJK of the others (searchGroup with
// Y step 2; J = K = 0 when all four use the palette). The least over all 16 sets is the group's
// optimum, since
//   min over (J, K, Y) of sum_i min(yjk_i, p_i) = min over S of [sum over S of p_i + min over
//   (J, K, Y) of the sum of yjk_i over the others].
// S = {} is the caller's (`alone`: it does not depend on the palette, so it is searched once
// whatever the palette). The other 15 are tried, those of least palette part first; a set is
// left out once its palette part alone reaches the best error so far, and otherwise searched
// below the best error less its palette part.
// PaletteSets::Better, for a diffusion, which pays back what a group misses: only the sets whose
// every pixel is nearer its palette colour than its colour in the S = {} group; five times fewer
// searches, 0.06 dB less on photos.
#pragma once

#include "core/sc10_group.h"
#include "encode/search/sc12_best_group.h"

#include <array>

namespace kavrilo {

inline constexpr int YAE_Y_STEP = 2;

// The colours 1 to 15 that a picture may use (colour 0 shows the backdrop), as the MSX2+ shows
// them: entry c is colour c + 1.
using PictureColours = std::array<Colour, PICTURE_COLOURS>;

enum class PaletteSets { All, Better };

struct Sc10Choice {
    Sc10Group group;
    std::int64_t error = 0;
};

// alone: searchGroup of the four targets with YAE_Y_STEP and no bound, searched as `reach` under
// `cost`. transparent: the set of the pixels (bit i for pixel i) that show colour 0, the backdrop,
// at no error; only the sets that hold them are tried, so `alone` is not one unless it is empty.
Sc10Choice bestSc10Group(const GroupColours& targets, const PictureColours& palette, const FoundGroup& alone,
                         SearchReach reach, PaletteSets sets, GroupCost cost, int transparent = 0);

}  // namespace kavrilo
