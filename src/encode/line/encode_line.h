// LineEncoder: the entry of the SCREEN 8 and SCREEN 12 encoding (the palette screens have
// encodeScreen); turns the colours of each output line, from the top down, into its OutputLine
// with the encoder that the quality selects.
//   1 encodeSc8Direct     2 encodeSc8Pseudo     3 encodeSc8Diffusion
//   4, 5, 6 encodeSc12Yjk (plain, intensity adjusted, brightness-weighted and adjusted)
//   7 encodeSc8MachineDiffusion   8 encodeSc12GroupDiffusion   9 encodeSc12BestGroup
// /Q8 without diffusion is /Q9. The encoder owns what passes from line to line: the OutputLine
// (whose bytes behind the picture keep what the line before left), the DiffusionCarry of /Q3
// and the CarriedError of /Q7 and /Q8.
#pragma once

#include "core/colour.h"
#include "core/output_line.h"
#include "core/qualities.h"
#include "encode/diffusion/carried_error.h"
#include "encode/line/diffusion_carry.h"

#include <cstdint>
#include <span>

namespace kavrilo {

class LineEncoder {
public:
    // For a picture of `lines` lines; dither is for /Q7 and /Q8 (core/qualities.h).
    LineEncoder(std::uint8_t quality, Dither dither, std::uint16_t lines);

    // The next line, from the colours of its pixels 0 to outWidth - 1.
    const OutputLine& encode(std::span<const Colour> colours);

private:
    std::uint8_t quality_;
    Dither dither_;
    std::uint16_t lines_;
    std::uint16_t lineIndex_ = 0;
    OutputLine line_{};
    DiffusionCarry carry_;
    CarriedError carriedError_;
};

}  // namespace kavrilo
