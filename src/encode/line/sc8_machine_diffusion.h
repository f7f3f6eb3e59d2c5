// /Q7, SCREEN 8 error diffusion toward the colours as an MSX2 shows them (sc8Colour): the blue
// of each byte is 0, 72, 145 or 255, not four even steps, and the error is measured and passed
// on in linear light, so that no colour cast builds up and a flat area keeps its brightness.
//
// The diffusion is encode/diffusion/light_diffusion.h's, all of the error passed on; the byte of each pixel is
// the colour nearest to its target by the CIE76 distance in CIELAB (ties to the lower byte):
// greys then come out of the four greys alone, so they stay neutral in every pixel. With
// Dither::None every pixel is the nearest of the 256 colours to its average.
// Measured on photos against other choices of "nearest" (blurred CIEDE2000): squared linear or
// 8-bit distance per channel 1.5, Oklab 1.4, CIELAB 1.17, CIEDE2000 itself 1.10 at two hundred
// times the time.
#pragma once

#include "encode/diffusion/carried_error.h"
#include "core/output_line.h"
#include "core/qualities.h"
#include "core/colour.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// Writes bytes 0 to colours.size() - 1, one for each colour. Reads the current row of the carry
// (row 1 - place.parity), adds to both and clears the current row at the end.
void encodeSc8MachineDiffusion(std::span<const Colour> colours, LinePlace place, OutputLine& line, CarriedError& carry,
                               Dither dither);

}  // namespace kavrilo
