// The palette chosen together with its rendering for the picture the eye sees (SCREEN 5 with
// Dither::Search), under the seen error (perception/seen_error.h) throughout:
// 1. from a start (SCREEN 5's: its palette searched for the diffused picture,
//    encode/palette/palette_search.h), the picture diffused toward it as `how` says
//    (encode/diffusion/light_diffusion.h);
// 2. the rendering searched (encode/palette/seen_search.h);
// 3. each entry in use moved by the step that lowers the seen error of its pixels most
//    (SeenError::flatStep from the sum of their gradients), to the nearest of the 512 colours not
//    in the palette; each entry out of use to the colour of the pixel that is shown farthest
//    from its picture (CIELAB), so that a small hue that the start left out gets its colour;
// then 2 and 3 again, up to ROUNDS renderings, or until no entry moves. The pixels keep their
// entries from one rendering to the next, so each search starts from the last.
// Measured on bench/quality's photos for SCREEN 5 (S-CIELAB at 10 / 20 pixels per degree):
// 10.41 / 4.27, as with 4 renderings (a little worse on the other pictures, 7.66 / 3.21 against
// 6.98 / 3.09, for a fifth less time); from the k-means start (encode/palette/palette_start.h) 10.81 / 4.19 with a
// share of the nearer distance of 0.1 and 9.66 / 4.67 with 0.25, where the searched start
// gives 10.21 / 4.46; one rendering alone, without the palette's moves, 9.06 / 5.26 (at 0.5).
#pragma once

#include "core/screen_averages.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/palette_lookup.h"
#include "perception/seen_error.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

inline constexpr int SEEN_PALETTE_ROUNDS = 3;
inline constexpr int SEEN_PALETTE_SWEEPS = 5;  // at most, in each rendering

// The palette; entries: each pixel's entry, line by line. runPreference: the rendering's
// (encode/palette/seen_search.h). With rounds 1 the palette is the start, and only the rendering
// is searched: so a palette given from outside is rendered for the eye.
PaletteCodes seenPalette(const ScreenAverages& averages, PaletteCodes start, const LightDiffusion& how,
                         const SeenError& seen, float runPreference, WorkerPool& pool,
                         std::vector<std::uint8_t>& entries, int rounds = SEEN_PALETTE_ROUNDS);

}  // namespace kavrilo
