#include "encode/line/encode_line.h"

#include "core/failure.h"
#include "encode/search/sc12_best_group.h"
#include "encode/line/sc12_group_diffusion.h"
#include "encode/line/sc12_yjk.h"
#include "encode/line/sc8_diffusion.h"
#include "encode/line/sc8_direct.h"
#include "encode/line/sc8_machine_diffusion.h"
#include "encode/line/sc8_pseudo.h"

namespace kavrilo {

void encodeLine(std::uint8_t quality, Dither dither, LinePlace place, std::uint16_t outWidth,
                const LineEncoderBuffers& buffers)
{
    switch (quality) {
    case 1: encodeSc8Direct(buffers.cells, outWidth, buffers.line); break;
    case 2: encodeSc8Pseudo(buffers.cells, place.parity, outWidth, buffers.line); break;
    case 3: encodeSc8Diffusion(buffers.cells, place.parity, outWidth, buffers.line, buffers.carry); break;
    case 4:
    case 5:
    case 6: encodeSc12Yjk(quality, buffers.cells, outWidth, buffers.line); break;
    case 7: encodeSc8MachineDiffusion(buffers.cells, place, outWidth, buffers.line, buffers.carriedError, dither); break;
    case 8:
        if (dither == Dither::None) {
            encodeSc12BestGroup(buffers.cells, outWidth, buffers.line);
        } else {
            encodeSc12GroupDiffusion(buffers.cells, place, outWidth, buffers.line, buffers.carriedError);
        }
        break;
    case 9: encodeSc12BestGroup(buffers.cells, outWidth, buffers.line); break;
    default: fail(Message::Unreachable);
    }
}

}  // namespace kavrilo
