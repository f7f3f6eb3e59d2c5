// averageCells: the colours of a finished line, the rounded-down mean of each of its cells; the
// one step between the resampler's sums and the encoders, which take colours only.
#pragma once

#include "core/colour.h"
#include "resample/accumulator_row.h"

#include <span>

namespace kavrilo {

// The averages of cells 0 to colours.size() - 1. An empty cell prints "Division by 0.\n" and
// averages to black, as if its count were 1: the one condition that does not stop the run.
void averageCells(const AccumulatorRow& cells, std::span<Colour> colours);

}  // namespace kavrilo
