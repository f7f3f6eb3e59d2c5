// /Q8, SCREEN 12 with error diffusion: each group of four pixels is encoded for targets that
// include the error passed on to it, and what its colours (as the MSX2+ shows them) miss of those
// targets is passed on to the groups not yet encoded, so that over an area the shown colours
// average to the picture's, without the bands that a shared chroma leaves in skies and gradients.
//
// Lines are scanned serpentine, group by group: lines of parity 0 left to right, of parity 1 right
// to left. For each group:
//   target of each pixel = its average + the error carried to it, per channel, limited to 0..255
//     (every pixel can show the whole cube, so the limit only keeps error that no colour can pay
//     back from growing), then rounded for the group search;
//   the group = locallyBestGroup of the rounded targets (encode/sc12_best_group.h): the exact
//     optimum measured no better here, since the diffusion pays back what a group misses;
//   error of each pixel = 9/10 of (target - its shown colour), passed on in sixteenths: 2 to the
//     next group of the line, spread evenly over its pixels (the pixel's own neighbours along the
//     line are in its group, which shares one chroma), and 3, 8 and 3 to the pixels behind, under
//     and ahead on the next line, shared out by spreadError where a neighbour is off the screen.
// The error is carried in 8-bit samples: carried in linear light it measured worse on photos
// (blurred CIEDE2000 1.07 against 0.95), as did Floyd-Steinberg's weights (1.05) and passing on
// all of the error (0.96, and 0.3 dB less PSNR).
#pragma once

#include "encode/carried_error.h"
#include "encode/output_line.h"
#include "resample/accumulator_row.h"

#include <cstdint>

namespace kavrilo {

// Writes whole groups, bytes 0 to 4 * ceil(outWidth / 4) - 1, the last one padded with black as
// groupAverages says (its padding neither receives error nor passes any on); the bytes behind
// them keep their content. Reads the current row of the carry (row 1 - place.parity), adds to both
// and clears the current row at the end.
void encodeSc12GroupDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                              CarriedError& carry);

}  // namespace kavrilo
