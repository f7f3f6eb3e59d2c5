#include "encode/line/sc8_direct.h"

#include "encode/line/average_pixel.h"
#include "core/sc8_byte.h"

namespace kavrilo {

void encodeSc8Direct(AccumulatorRow& cells, std::uint16_t outWidth, OutputLine& line)
{
    for (std::uint16_t x = 0; x < outWidth; ++x) {
        const Colour colour = averagePixel(cells, x);
        line[x] = packSc8(colour.red >> 5, colour.green >> 5, colour.blue >> 6);
    }
}

}  // namespace kavrilo
