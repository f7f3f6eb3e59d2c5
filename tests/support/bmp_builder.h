// A tiny in-memory BMP writer for fixtures: plain bottom-up files at 1, 2, 4, 8 or 24 bits, which
// the tests then damage or tweak field by field.
#pragma once

#include "core/colour.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

class BmpBuilder {
public:
    BmpBuilder(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount);

    // Palette entry (1, 2, 4 and 8 bits).
    BmpBuilder& colour(std::size_t index, Colour colour);
    // Palette index at 1, 2, 4 and 8 bits; y = 0 is the top row.
    BmpBuilder& index(std::uint32_t x, std::uint32_t y, std::uint8_t value);
    // Colour at 24 bits.
    BmpBuilder& pixel(std::uint32_t x, std::uint32_t y, Colour colour);
    // Every pixel of a 24-bit picture from a function of (x, y).
    template <typename ColourAt>
    BmpBuilder& fill(ColourAt colourAt)
    {
        for (std::uint32_t y = 0; y < height_; ++y) {
            for (std::uint32_t x = 0; x < width_; ++x) {
                pixel(x, y, colourAt(x, y));
            }
        }
        return *this;
    }

    std::uint32_t rowStride() const { return stride_; }
    std::uint32_t dataOffset() const;
    std::vector<std::uint8_t> bytes() const;

private:
    std::uint32_t width_;
    std::uint32_t height_;
    std::uint8_t bitCount_;
    std::uint32_t stride_;
    std::vector<Colour> palette_;
    std::vector<std::uint8_t> rows_;  // stored order: bottom row first
};

void put16le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value);
void put32le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value);
std::uint32_t get32le(const std::vector<std::uint8_t>& bytes, std::size_t offset);

// Copies of a file with one field set, or cut to a length.
std::vector<std::uint8_t> with32(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value);
std::vector<std::uint8_t> with16(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint16_t value);
std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t length);

}  // namespace kavrilo
