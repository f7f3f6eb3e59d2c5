/*
 * Sends each line of a picture to the encoder of its quality and counts the lines, since the count
 * gives the parity and the last-line mark. The line buffer and both carries live as long as the
 * object, so it serves one picture, its lines given in order.
 */
#include "encode/line/encode_line.h"

#include "core/failure.h"
#include "encode/line/sc12_best_line.h"
#include "encode/line/sc12_group_diffusion.h"
#include "encode/line/sc12_yjk.h"
#include "encode/line/sc8_diffusion.h"
#include "encode/line/sc8_direct.h"
#include "encode/line/sc8_machine_diffusion.h"
#include "encode/line/sc8_pseudo.h"

namespace kavrilo {

LineEncoder::LineEncoder(std::uint8_t quality, Dither dither, std::uint16_t lines)
    : quality_(quality), dither_(dither), lines_(lines)
{
}

// The reference is to the encoder's own buffer, which the next call overwrites.
const OutputLine& LineEncoder::encode(std::span<const Colour> colours)
{
    // With 212 lines, index 211 gives parity 1 and true.
    const LinePlace place{static_cast<std::uint8_t>(lineIndex_ & 1), lineIndex_ + 1 == lines_};
    switch (quality_) {
    case 1: encodeSc8Direct(colours, line_); break;
    case 2: encodeSc8Pseudo(colours, place.parity, line_); break;
    case 3: encodeSc8Diffusion(colours, place.parity, line_, carry_); break;
    case 4:
    case 5:
    case 6: encodeSc12Yjk(quality_, colours, line_); break;
    case 7: encodeSc8MachineDiffusion(colours, place, line_, carriedError_, dither_); break;
    case 8:
        if (dither_ == Dither::None) {
            encodeSc12BestGroup(colours, line_);
        } else {
            encodeSc12GroupDiffusion(colours, place, line_, carriedError_);
        }
        break;
    case 9: encodeSc12BestGroup(colours, line_); break;
    default: fail(Message::Unreachable);
    }
    ++lineIndex_;
    return line_;
}

}  // namespace kavrilo
