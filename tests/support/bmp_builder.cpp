#include "support/bmp_builder.h"

namespace kavrilo {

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
    palette_.at(index) = colour;
    return *this;
}

BmpBuilder& BmpBuilder::index(std::uint32_t x, std::uint32_t y, std::uint8_t value)
{
    std::uint8_t* row = rows_.data() + std::size_t{height_ - 1 - y} * stride_;
    if (bitCount_ == 8) {
        row[x] = value;
    } else if (bitCount_ == 4) {
        const int shift = x % 2 == 0 ? 4 : 0;
        row[x / 2] = static_cast<std::uint8_t>((row[x / 2] & ~(0x0F << shift)) | (value & 0x0F) << shift);
    } else {
        const int shift = 7 - static_cast<int>(x % 8);
        row[x / 8] = static_cast<std::uint8_t>((row[x / 8] & ~(1 << shift)) | (value & 1) << shift);
    }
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
    return 54 + 4 * static_cast<std::uint32_t>(palette_.size());
}

std::vector<std::uint8_t> BmpBuilder::bytes() const
{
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

}  // namespace kavrilo
