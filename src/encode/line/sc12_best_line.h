// /Q9, SCREEN 12 best groups: every group of four pixels becomes the exact best group for its
// four averages (bestGroup, encode/search/sc12_best_group.h). Each group stands alone: nothing
// passes from one to the next.
#pragma once

#include "core/colour.h"
#include "core/output_line.h"

#include <span>

namespace kavrilo {

// Writes whole groups, bytes 0 to 4 * ceil(colours.size() / 4) - 1, the last one padded with
// black as groupAt (core/colour_line.h) says; the bytes behind them keep their content.
void encodeSc12BestGroup(std::span<const Colour> colours, OutputLine& line);

}  // namespace kavrilo
