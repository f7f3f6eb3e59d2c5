// Fixtures for the encoder tests: accumulator cells of one colour, and the file that a test
// expects, written out line by line.
#pragma once

#include "resample/accumulator_row.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

// Cells 0 to width - 1 hold one sample of the colour each, so it is also their average.
AccumulatorRow uniformCells(Colour colour, std::uint16_t width);

// The BSAVE file of these lines: the 7 header bytes, then per line its given leading bytes and
// zeros up to 256.
std::vector<std::uint8_t> expectedScreenFile(const std::vector<std::vector<std::uint8_t>>& lines);

}  // namespace kavrilo
