// One colour as three 8-bit components: a sample of the picture, an average of a cell, or a
// pixel as the machine shows it.
#pragma once

#include <cstdint>

namespace kavrilo {

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;

    friend bool operator==(const Colour&, const Colour&) = default;
};

}  // namespace kavrilo
