// encodeLine: the entry of the SCREEN 8 and SCREEN 12 encoding (the palette screens have
// encodeScreen); turns the finished AccumulatorRow of one output line into the OutputLine with
// the encoder that the quality selects.
//   1 encodeSc8Direct     2 encodeSc8Pseudo     3 encodeSc8Diffusion
//   4, 5, 6 encodeSc12Yjk (plain, intensity adjusted, brightness-weighted and adjusted)
//   7 encodeSc8MachineDiffusion   8 encodeSc12GroupDiffusion   9 encodeSc12BestGroup
// /Q8 without diffusion is /Q9.
#pragma once

#include "encode/diffusion/carried_error.h"
#include "encode/line/diffusion_carry.h"
#include "core/output_line.h"
#include "core/qualities.h"
#include "resample/accumulator_row.h"

#include <cstdint>

namespace kavrilo {

struct LineEncoderBuffers {
    AccumulatorRow& cells;
    OutputLine& line;
    DiffusionCarry& carry;       // /Q3
    CarriedError& carriedError;  // /Q7, /Q8
};

// place tells the line's parity and whether it is the last (core/output_line.h); dither is for
// /Q7 and /Q8 (core/qualities.h).
void encodeLine(std::uint8_t quality, Dither dither, LinePlace place, std::uint16_t outWidth,
                const LineEncoderBuffers& buffers);

}  // namespace kavrilo
