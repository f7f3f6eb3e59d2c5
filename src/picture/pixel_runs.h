// PixelRun: the pixels of one decoded row, for the readers that cannot hand out the picture's
// rows top row first (the passes of an interlaced picture, the rows of a photo stored on its
// side). The pixels lie along one line of the picture: pixel k of a run at (x + k * stepX,
// y + k * stepY), where one of the steps is 0.
#pragma once

#include <cstdint>
#include <span>

namespace kavrilo {

struct PixelRun {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::int32_t stepX = 1;
    std::int32_t stepY = 0;
    std::uint32_t count = 0;
};

// The first count pixels of row y, left to right.
constexpr PixelRun rowRun(std::uint32_t y, std::uint32_t count)
{
    return PixelRun{0, y, 1, 0, count};
}

// Receives every pixel of the picture exactly once, run by run, in any order.
class PixelRunSink {
public:
    virtual ~PixelRunSink() = default;

    // pixels holds the run's pixels one after another in the picture's row form, packed from the
    // start as in a row.
    virtual void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) = 0;
};

}  // namespace kavrilo
