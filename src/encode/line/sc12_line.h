// The groups of four cells of a SCREEN 12 line, shared by its encoders: the averages a group
// starts from, and the four bytes it ends as (the layout in core/sc12_group.h).
#pragma once

#include "core/sc12_group.h"
#include "core/output_line.h"
#include "resample/accumulator_row.h"

#include <array>
#include <cstdint>

namespace kavrilo {

// The averages of cells x to x + 3. A width that is not a multiple of four ends in a group padded
// with black pixels: the cells from outWidth on are set to black (sums 0, count 1) without the
// empty-cell notice, since they were never part of the picture; an empty cell below outWidth
// prints it and gets the count 1.
GroupColours groupAverages(AccumulatorRow& cells, std::uint16_t x, std::uint16_t outWidth);

// Packs the group into bytes x to x + 3 of the line.
void storeGroup(const Sc12Group& group, OutputLine& line, std::uint16_t x);

}  // namespace kavrilo
