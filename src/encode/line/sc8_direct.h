// /Q1, SCREEN 8 256 colours: each component keeps its top bits (3, 3, 2), without rounding.
#pragma once

#include "core/output_line.h"
#include "resample/accumulator_row.h"

namespace kavrilo {

void encodeSc8Direct(AccumulatorRow& cells, std::uint16_t outWidth, OutputLine& line);

}  // namespace kavrilo
