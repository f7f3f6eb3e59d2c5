/*
 * Builds an uncompressed BMP in memory: the constructor sizes a zeroed palette and pixel rows, the
 * setters write into them, and bytes() puts the headers in front. Rows are kept in stored order,
 * bottom row first, so the setters flip y and bytes() can append them unchanged. The free
 * functions read and write little-endian fields of a finished file, and bytes() uses the writers
 * for its own headers.
 */
#include "support/bmp_builder.h"

namespace kavrilo {

// Rows are padded to a multiple of 4 bytes: 5 pixels at 24 bits are 120 bits, and (120 + 31) / 32
// * 4 gives 16 bytes.
BmpBuilder::BmpBuilder(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
    : width_(width),
      height_(height),
      bitCount_(bitCount),
      stride_(((width * bitCount + 31) / 32) * 4),
      palette_(bitCount <= 8 ? std::size_t{1} << bitCount : 0),
      rows_(std::size_t{stride_} * height)
{
}

BmpBuilder& BmpBuilder::colour(std::size_t index, Colour colour)
{
    // at() throws for an index past the palette, which at 24 bits is every index.
    palette_.at(index) = colour;
    return *this;
}

BmpBuilder& BmpBuilder::index(std::uint32_t x, std::uint32_t y, std::uint8_t value)
{
    std::uint8_t* row = rows_.data() + std::size_t{height_ - 1 - y} * stride_;
    // Pixel x takes the bits of its byte from the high end on.
    const std::uint32_t perByte = 8U / bitCount_;
    // At 1 bit, x = 10 lies in byte 1 with shift 7 - 2 = 5.
    const int shift = static_cast<int>(bitCount_ * (perByte - 1 - x % perByte));
    const int mask = (1 << bitCount_) - 1;
    std::uint8_t& byte = row[x / perByte];
    // The old bits are cleared first, so a pixel can be set again, and excess bits of value are
    // masked off to spare its neighbours.
    byte = static_cast<std::uint8_t>((byte & ~(mask << shift)) | (value & mask) << shift);
    return *this;
}

BmpBuilder& BmpBuilder::pixel(std::uint32_t x, std::uint32_t y, Colour colour)
{
    std::uint8_t* bgr = rows_.data() + std::size_t{height_ - 1 - y} * stride_ + 3 * std::size_t{x};
    bgr[0] = colour.blue;
    bgr[1] = colour.green;
    bgr[2] = colour.red;
    return *this;
}

std::uint32_t BmpBuilder::dataOffset() const
{
    // At 4 bits: 54 + 4 * 16 = 118.
    return 54 + 4 * static_cast<std::uint32_t>(palette_.size());
}

std::vector<std::uint8_t> BmpBuilder::bytes() const
{
    // Starts zeroed, so fields not set below, such as the compression at 30, stay 0.
    std::vector<std::uint8_t> file(dataOffset());
    file[0] = 'B';
    file[1] = 'M';
    put32le(file, 2, dataOffset() + static_cast<std::uint32_t>(rows_.size()));
    put32le(file, 10, dataOffset());
    put32le(file, 14, 40);
    put32le(file, 18, width_);
    put32le(file, 22, height_);
    put16le(file, 26, 1);
    put16le(file, 28, bitCount_);
    put32le(file, 34, static_cast<std::uint32_t>(rows_.size()));
    for (std::size_t entry = 0; entry < palette_.size(); ++entry) {
        file[54 + 4 * entry] = palette_[entry].blue;
        file[54 + 4 * entry + 1] = palette_[entry].green;
        file[54 + 4 * entry + 2] = palette_[entry].red;
    }
    file.insert(file.end(), rows_.begin(), rows_.end());
    return file;
}

void put16le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint16_t value)
{
    bytes.at(offset) = static_cast<std::uint8_t>(value);
    bytes.at(offset + 1) = static_cast<std::uint8_t>(value >> 8);
}

void put32le(std::vector<std::uint8_t>& bytes, std::size_t offset, std::uint32_t value)
{
    put16le(bytes, offset, static_cast<std::uint16_t>(value));
    put16le(bytes, offset + 2, static_cast<std::uint16_t>(value >> 16));
}

std::uint32_t get32le(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    return static_cast<std::uint32_t>(bytes.at(offset)) | static_cast<std::uint32_t>(bytes.at(offset + 1)) << 8 |
           static_cast<std::uint32_t>(bytes.at(offset + 2)) << 16 | static_cast<std::uint32_t>(bytes.at(offset + 3)) << 24;
}

std::vector<std::uint8_t> with32(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint32_t value)
{
    put32le(bytes, offset, value);
    return bytes;
}

std::vector<std::uint8_t> with16(std::vector<std::uint8_t> bytes, std::size_t offset, std::uint16_t value)
{
    put16le(bytes, offset, value);
    return bytes;
}

std::vector<std::uint8_t> cut(std::vector<std::uint8_t> bytes, std::size_t length)
{
    // A length beyond the end pads with zeros.
    bytes.resize(length);
    return bytes;
}

}  // namespace kavrilo
