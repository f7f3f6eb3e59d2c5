// CellSpans: which source pixels of a row each output cell receives. The horizontal stepper
// starts afresh on every row with the same steps, so it gives the same pixels to the same cells
// in every row; its run is walked once per plan and kept as one span per cell.
//
// Within a cell the sampled pixel indexes are consecutive: when reducing the source index grows
// on every tick, and when enlarging every tick completes a cell. The one exception is the tick on
// which the source index equals sizeX, which samples the last pixel of the row once more; it is
// kept apart as lastPixelRepeats. Ticks past sizeX add nothing and leave no trace.
#pragma once

#include "core/screen_geometry.h"
#include "resample/scale_plan.h"

#include <array>
#include <cstdint>

namespace kavrilo {

struct CellSpan {
    std::uint32_t first = 0;             // first source pixel; 0 when count is 0
    std::uint32_t count = 0;             // pixels first .. first + count - 1, once each
    std::uint32_t lastPixelRepeats = 0;  // extra samples of pixel sizeX - 1

    friend bool operator==(const CellSpan&, const CellSpan&) = default;
};

struct CellSpans {
    std::array<CellSpan, WIDE_LINE_PIXELS> cells{};
    std::uint16_t outWidth = 0;
};

// Runs the horizontal ratio stepper over one row of sizeX pixels, as accumulateRow does.
CellSpans planCellSpans(const ScalePlan& plan, std::uint32_t sizeX);

}  // namespace kavrilo
