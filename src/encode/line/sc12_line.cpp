#include "encode/line/sc12_line.h"

#include "encode/line/average_pixel.h"

#include <algorithm>

namespace kavrilo {

GroupColours groupAverages(AccumulatorRow& cells, std::uint16_t x, std::uint16_t outWidth)
{
    GroupColours colours;
    for (std::uint16_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        const auto c = static_cast<std::uint16_t>(x + i);
        if (c >= outWidth) {
            cells[c] = PixelSum{0, 0, 0, 1};
        }
        colours[i] = averagePixel(cells, c);
    }
    return colours;
}

void storeGroup(const Sc12Group& group, OutputLine& line, std::uint16_t x)
{
    const Sc12GroupBytes bytes = packSc12Group(group);
    std::copy(bytes.begin(), bytes.end(), line.begin() + x);
}

}  // namespace kavrilo
