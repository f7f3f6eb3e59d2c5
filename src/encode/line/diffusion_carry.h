// DiffusionCarry: the error shares of /Q3 waiting for the pixels they belong to. Two rows of
// CARRY_CELLS cells; for a line, row 1 - lineParity is the current row (what to add to this
// line's pixels) and row lineParity the next row (what the following line receives). The rows
// swap roles from line to line and are never copied. Cell outWidth receives shares but is never
// read, so what passes the right edge is lost.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kavrilo {

inline constexpr std::size_t CARRY_CELLS = 258;

struct CarryCell {
    std::int16_t red = 0;
    std::int16_t green = 0;
    std::int16_t blue = 0;

    friend bool operator==(const CarryCell&, const CarryCell&) = default;
};

struct DiffusionCarry {
    std::array<std::array<CarryCell, CARRY_CELLS>, 2> rows{};
};

}  // namespace kavrilo
