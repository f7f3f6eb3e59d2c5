// The groups of four pixels of a SCREEN 12 line, shared by its encoders: the four bytes a group
// ends as (the layout in core/sc12_group.h). The colours a group starts from are groupAt's
// (core/colour_line.h), the last group of a width that is not a multiple of four padded with black.
#pragma once

#include "core/sc12_group.h"
#include "core/output_line.h"

#include <cstdint>

namespace kavrilo {

// Packs the group into bytes x to x + 3 of the line.
void storeGroup(const Sc12Group& group, OutputLine& line, std::uint16_t x);

}  // namespace kavrilo
