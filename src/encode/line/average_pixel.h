// averagePixel: the rounded-down mean colour of one accumulator cell, shared by every encoder.
#pragma once

#include "resample/accumulator_row.h"

#include <cstdint>

namespace kavrilo {

// An empty cell prints "Division by 0.\n", gets the count 1 and so averages to black; it is
// the one condition that does not stop the run.
Colour averagePixel(AccumulatorRow& cells, std::uint16_t x);

}  // namespace kavrilo
