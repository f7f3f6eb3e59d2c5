// encodeLine: the single entry of colour encoding; turns the finished AccumulatorRow of one
// output line into the OutputLine with the encoder that the quality selects.
//   1 encodeSc8Direct     2 encodeSc8Pseudo     3 encodeSc8Diffusion
//   4, 5, 6 encodeSc12Yjk (plain, intensity adjusted, brightness-weighted and adjusted)
#pragma once

#include "encode/diffusion_carry.h"
#include "encode/output_line.h"
#include "resample/accumulator_row.h"

#include <cstdint>

namespace kavrilo {

struct LineEncoderBuffers {
    AccumulatorRow& cells;
    OutputLine& line;
    DiffusionCarry& carry;
};

// lineParity is the index of the line in the order of writing, AND 1.
void encodeLine(std::uint8_t quality, std::uint8_t lineParity, std::uint16_t outWidth,
                const LineEncoderBuffers& buffers);

}  // namespace kavrilo
