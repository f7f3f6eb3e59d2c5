// /Q7, SCREEN 8 error diffusion toward the colours as an MSX2 shows them (sc8Colour): the blue
// of each byte is 0, 72, 145 or 255, not four even steps, and the error is measured and passed
// on in linear light, so that no colour cast builds up and a flat area keeps its brightness.
//
// Lines are scanned serpentine: lines of parity 0 left to right, of parity 1 right to left.
// For each pixel:
//   target = the light of its average (sRGB decoded) + the error carried to it, per channel,
//     limited to -0.5 .. 1.5, so that error that no colour can pay back stops growing;
//   the byte = the colour nearest to the target limited to 0 .. 1, by the CIE76 distance in
//     CIELAB (ties to the lower byte): greys then come out of the four greys alone, so they stay
//     neutral in every pixel;
//   error = target - the light of that colour, passed on with Floyd-Steinberg's weights, 7 to the
//     next pixel of the line and 3, 5, 1 to the pixels behind, under and ahead on the next line,
//     shared out by spreadError where a neighbour is off the screen.
// Measured on photos against other choices of "nearest" (blurred CIEDE2000): squared linear or
// 8-bit distance per channel 1.5, Oklab 1.4, CIELAB 1.17, CIEDE2000 itself 1.10 at two hundred
// times the time.
#pragma once

#include "encode/carried_error.h"
#include "encode/output_line.h"
#include "resample/accumulator_row.h"

#include <cstdint>

namespace kavrilo {

// Writes bytes 0 to outWidth - 1. Reads the current row of the carry (row 1 - place.parity), adds
// to both and clears the current row at the end.
void encodeSc8MachineDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                               CarriedError& carry);

}  // namespace kavrilo
