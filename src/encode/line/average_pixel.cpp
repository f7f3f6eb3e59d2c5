/*
 * Divides the sums of one accumulator cell by its count.
 */
#include "encode/line/average_pixel.h"

#include "core/messages.h"

#include <cstdio>

namespace kavrilo {

Colour averagePixel(AccumulatorRow& cells, std::uint16_t x)
{
    PixelSum& cell = cells[x];
    if (cell.count == 0) {
        std::fwrite(EMPTY_CELL_NOTICE.data(), 1, EMPTY_CELL_NOTICE.size(), stdout);
        // The 1 stays in the cell, so averaging it again divides normally and prints no second
        // notice.
        cell.count = 1;
    }
    const std::uint32_t count = cell.count;
    return Colour{static_cast<std::uint8_t>(cell.red / count), static_cast<std::uint8_t>(cell.green / count),
                  static_cast<std::uint8_t>(cell.blue / count)};
}

}  // namespace kavrilo
