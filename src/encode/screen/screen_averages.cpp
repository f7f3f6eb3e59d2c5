/*
 * Turns a line of accumulated cells into the picture's average colours, one averagePixel call a
 * pixel.
 */
#include "encode/screen/screen_averages.h"

#include "encode/line/average_pixel.h"

namespace kavrilo {

void ScreenAverages::setLine(std::uint16_t y, AccumulatorRow& cells)
{
    const std::span<Colour> averages = line(y);
    for (std::uint16_t x = 0; x < width_; ++x) {
        averages[x] = averagePixel(cells, x);
    }
}

}  // namespace kavrilo
