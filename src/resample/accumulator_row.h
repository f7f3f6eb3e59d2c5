// AccumulatorRow: one PixelSum cell per output pixel of the line being built. Every source
// sample adds its red, green and blue bytes to the sums of its cell and 1 to the count; for every
// plan a cell collects at most 54,288 samples, so neither the 16-bit count nor the sums wrap.
#pragma once

#include "core/colour.h"
#include "core/screen_geometry.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavrilo {

struct PixelSum {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint16_t count = 0;

    void add(Colour colour)
    {
        red += colour.red;
        green += colour.green;
        blue += colour.blue;
        ++count;
    }

    // The same sample added that many times.
    void add(Colour colour, std::uint32_t samples)
    {
        red += colour.red * samples;
        green += colour.green * samples;
        blue += colour.blue * samples;
        count = static_cast<std::uint16_t>(count + samples);
    }

    // The samples of another sum, each added that many times.
    void add(const PixelSum& other, std::uint32_t times)
    {
        red += other.red * times;
        green += other.green * times;
        blue += other.blue * times;
        count = static_cast<std::uint16_t>(count + other.count * times);
    }

    friend bool operator==(const PixelSum&, const PixelSum&) = default;
};

struct AccumulatorRow {
    std::array<PixelSum, WIDE_LINE_PIXELS> cells{};

    PixelSum& operator[](std::size_t x) { return cells[x]; }
    const PixelSum& operator[](std::size_t x) const { return cells[x]; }
    void clear() { cells.fill(PixelSum{}); }
};

}  // namespace kavrilo
