// accumulateRow: adds one source row into the AccumulatorRow by the horizontal ratio stepper.
// The plain loop of the definition: the reference that the fast path is tested against, and what
// the fast path falls back on for the plans it has no loop of its own for.
#pragma once

#include "picture/picture.h"
#include "resample/accumulator_row.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Cells 0 to outWidth - 1 receive the row's pixels. The stepper runs over sizeX pixels (not
// usedWidth); in height-filling /M3 plans its source index reaches sizeX, and that tick adds the
// last pixel once more: fetch while i < sizeX, add while i <= sizeX.
void accumulateRow(std::span<const std::uint8_t> row, const Picture& picture, const ScalePlan& plan,
                   AccumulatorRow& cells);

}  // namespace kavrilo
