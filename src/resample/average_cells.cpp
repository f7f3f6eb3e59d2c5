/*
 * Divides each cell's sums by its sample count to get one colour per output pixel.
 */
#include "resample/average_cells.h"

#include "core/messages.h"

#include <cstdio>

namespace kavrilo {

void averageCells(const AccumulatorRow& cells, std::span<Colour> colours)
{
    for (std::size_t x = 0; x < colours.size(); ++x) {
        const PixelSum& cell = cells[x];
        // Tested first, since dividing by 0 is undefined; each empty cell prints its own notice.
        if (cell.count == 0) {
            std::fwrite(EMPTY_CELL_NOTICE.data(), 1, EMPTY_CELL_NOTICE.size(), stdout);
            colours[x] = Colour{};
            continue;
        }
        // A mean of bytes fits a byte; a sum of 509 over 2 samples gives 254.
        const std::uint32_t count = cell.count;
        colours[x] = Colour{static_cast<std::uint8_t>(cell.red / count), static_cast<std::uint8_t>(cell.green / count),
                            static_cast<std::uint8_t>(cell.blue / count)};
    }
}

}  // namespace kavrilo
