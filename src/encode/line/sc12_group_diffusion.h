// /Q8, SCREEN 12 with error diffusion: each group of four pixels is encoded for targets that
// include the error passed on to it, and what its colours (as the MSX2+ shows them) miss of those
// targets is passed on to the groups not yet encoded (encode/diffusion/group_diffusion.h), so that over an
// area the shown colours average to the picture's, without the bands that a shared chroma leaves
// in skies and gradients. The group of each is locallyBestGroup of the rounded targets
// (encode/search/sc12_best_group.h): the exact optimum measured no better here, since the diffusion pays
// back what a group misses.
#pragma once

#include "encode/diffusion/carried_error.h"
#include "core/output_line.h"
#include "core/colour.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes whole groups, bytes 0 to 4 * ceil(colours.size() / 4) - 1, the last one padded with
// black as groupAt (core/colour_line.h) says; the bytes behind them keep their content. Reads the
// current row of the carry (row 1 - place.parity), adds to both and clears the current row at the
// end.
void encodeSc12GroupDiffusion(std::span<const Colour> colours, LinePlace place, OutputLine& line, CarriedError& carry);

}  // namespace kavrilo
