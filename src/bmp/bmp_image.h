// BmpImage: what the headers of a Windows BMP picture say, after every test has passed.
//
// File layout (little-endian):
//   0  2 bfType "BM"          14 4 biSize           28 2 biBitCount (low byte used)
//   2  4 bfSize               18 4 biWidth          30 4 biCompression (0, or RLE8 / RLE4)
//   6  4 reserved             22 4 biHeight         46 4 biClrUsed
//   10 4 bfOffBits            26 2 biPlanes
// The palette (blue, green, red, reserved per entry) follows the information header; the rows
// are stored bottom row first, each padded to a multiple of 4 bytes, unless biHeight is
// negative: then they are stored top row first.
#pragma once

#include <array>
#include <cstdint>

namespace kavrilo {

// biCompression values that are read.
inline constexpr std::uint32_t BMP_RGB = 0;
inline constexpr std::uint32_t BMP_RLE8 = 1;  // 8 bits per pixel only
inline constexpr std::uint32_t BMP_RLE4 = 2;  // 4 bits per pixel only

struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

struct BmpImage {
    std::uint32_t sizeX = 0;
    std::uint32_t sizeY = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t rowStride = 0;
    std::uint32_t paletteSize = 0;  // 1 << bitCount
    std::uint8_t bitCount = 0;      // 1, 4, 8 or 24
    std::array<PaletteEntry, 256> palette{};
    std::uint64_t paletteEnd = 0;   // file offset just past the last palette byte read
    std::uint32_t compression = BMP_RGB;
    bool topDown = false;           // rows stored top row first
};

// The place in storage order of picture row r (0 = top row).
constexpr std::uint32_t storedRowIndex(const BmpImage& image, std::uint32_t r)
{
    return image.topDown ? r : image.sizeY - r - 1;
}

}  // namespace kavrilo
