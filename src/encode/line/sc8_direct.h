// /Q1, SCREEN 8 256 colours: each component keeps its top bits (3, 3, 2), without rounding.
#pragma once

#include "core/output_line.h"
#include "core/colour.h"

#include <span>

namespace kavrilo {

// Writes bytes 0 to colours.size() - 1, one for each colour.
void encodeSc8Direct(std::span<const Colour> colours, OutputLine& line);

}  // namespace kavrilo
