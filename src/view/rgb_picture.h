// The picture the previewer builds: rows from the top, three bytes (red, green, blue) per
// pixel, as a PNG row holds them.
#pragma once

#include "core/colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

struct RgbPicture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> samples;

    RgbPicture() = default;
    RgbPicture(std::uint32_t pictureWidth, std::uint32_t pictureHeight)
        : width(pictureWidth), height(pictureHeight), samples(std::size_t{pictureWidth} * pictureHeight * 3)
    {
    }

    Colour at(std::uint32_t x, std::uint32_t y) const
    {
        const std::size_t offset = (std::size_t{y} * width + x) * 3;
        return {samples[offset], samples[offset + 1], samples[offset + 2]};
    }

    void set(std::uint32_t x, std::uint32_t y, Colour colour)
    {
        const std::size_t offset = (std::size_t{y} * width + x) * 3;
        samples[offset] = colour.red;
        samples[offset + 1] = colour.green;
        samples[offset + 2] = colour.blue;
    }
};

}  // namespace kavrilo
