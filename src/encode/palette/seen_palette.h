// The palette chosen together with its rendering for the picture the eye sees (SCREEN 5 with
// Dither::Search), under the seen error (perception/seen_error.h) throughout:
// 1. from a start (encode/palette/palette_start.h), the picture diffused toward it as `how` says
//    (encode/diffusion/light_diffusion.h);
// 2. the rendering searched (encode/palette/seen_search.h);
// 3. each entry in use moved by the step that lowers the seen error of its pixels most
//    (SeenError::flatStep from the sum of their gradients), to the nearest of the 512 colours not
//    in the palette; each entry out of use to the colour of the pixel that is shown farthest
//    from its picture (CIELAB), so that a small hue that the start left out gets its colour;
// then 2 and 3 again, up to ROUNDS renderings, or until no entry moves. The pixels keep their
// entries from one rendering to the next, so each search starts from the last.
#pragma once

#include "core/screen_averages.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/palette_lookup.h"
#include "perception/seen_error.h"
#include "threads/worker_pool.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

inline constexpr int SEEN_PALETTE_ROUNDS = 4;

// The palette; entries: each pixel's entry, line by line.
PaletteCodes seenPalette(const ScreenAverages& averages, PaletteCodes start, const LightDiffusion& how,
                         const SeenError& seen, WorkerPool& pool, std::vector<std::uint8_t>& entries);

}  // namespace kavrilo
