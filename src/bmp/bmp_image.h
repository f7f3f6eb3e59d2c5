// BmpImage: what the headers of a Windows BMP picture say, after every test has passed.
//
// File layout (little-endian):
//   0  2 bfType "BM"          14 4 biSize           28 2 biBitCount (low byte used)
//   2  4 bfSize               18 4 biWidth          30 4 biCompression (must be 0)
//   6  4 reserved             22 4 biHeight         46 4 biClrUsed
//   10 4 bfOffBits            26 2 biPlanes
// The palette (blue, green, red, reserved per entry) follows the information header; the rows
// are stored bottom row first, each padded to a multiple of 4 bytes.
#pragma once

#include <array>
#include <cstdint>

inline constexpr std::uint32_t MAX_PICTURE_SIZE = 16383;
inline constexpr std::uint32_t ROW_BUFFER_SIZE = 16384;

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
};

// The stored row length in bytes, rounded up to a multiple of 4.
constexpr std::uint32_t paddedRowBytes(std::uint32_t pixels, std::uint32_t bitCount)
{
    return ((pixels * bitCount + 31) >> 3) & ~3U;
}
