/*
 * Divides a cell's channel sums by its count and drops the fraction.
 */
#include "encode/average_pixel.h"

#include <cstdio>

Colour averagePixel(AccumulatorRow& cells, std::uint16_t x)
{
    PixelSum& cell = cells[x];
    if (cell.count == 0) {
        std::fputs("Division by 0.\n", stdout);
        // This changes the row itself, so a later call for x divides by 1 without the message.
        cell.count = 1;
    }
    const std::uint32_t count = cell.count;
    return Colour{static_cast<std::uint8_t>(cell.red / count), static_cast<std::uint8_t>(cell.green / count),
                  static_cast<std::uint8_t>(cell.blue / count)};
}
