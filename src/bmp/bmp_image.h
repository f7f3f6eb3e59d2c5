// BmpImage: what the headers of a BMP picture say, after every test has passed.
//
// File layout (little-endian), with the 40-byte information header of Windows:
//   0  2 bfType "BM"          14 4 biSize           28 2 biBitCount (low byte used)
//   2  4 bfSize               18 4 biWidth          30 4 biCompression
//   6  4 reserved             22 4 biHeight         46 4 biClrUsed
//   10 4 bfOffBits            26 2 biPlanes         54   the channel masks, when there are any
// biSize tells the other information headers apart:
//   12        BITMAPCOREHEADER (OS/2 1.x): 18 2 width, 20 2 height, 22 2 planes, 24 2 bit count,
//             all unsigned; palette entries of three bytes (blue, green, red)
//   16 to 64  OS/2 2.x (but 40, 52 and 56): the fields of the 40-byte header as far as biSize
//             reaches, the rest zero; its compressions 3 and 4 are Huffman and RLE24
//   52 to 124 Windows V2 to V5: the 40 bytes above, then the red, green, blue masks (V2 on)
//             and the alpha mask (V3 on) at 54, 58, 62 and 66, where the masks of a 40-byte
//             header follow it as well
// The palette (blue, green, red, and a reserved byte but in the core header) follows the
// information header; the rows are stored bottom row first, each padded to a multiple of 4
// bytes, unless biHeight is negative: then they are stored top row first.
#pragma once

#include <array>
#include <cstdint>

namespace kavrilo {

// biCompression values that are read.
inline constexpr std::uint32_t BMP_RGB = 0;
inline constexpr std::uint32_t BMP_RLE8 = 1;            // 8 bits per pixel only
inline constexpr std::uint32_t BMP_RLE4 = 2;            // 4 bits per pixel only
inline constexpr std::uint32_t BMP_BITFIELDS = 3;       // 16 and 32 bits: red, green, blue masks
inline constexpr std::uint32_t BMP_ALPHABITFIELDS = 6;  // 16 and 32 bits: and an alpha mask

struct PaletteEntry {
    std::uint8_t blue = 0;
    std::uint8_t green = 0;
    std::uint8_t red = 0;
    std::uint8_t reserved = 0;
};

// Where each channel sits in a 16- or 32-bit pixel; an alpha mask of 0 means no alpha.
struct ChannelMasks {
    std::uint32_t red = 0;
    std::uint32_t green = 0;
    std::uint32_t blue = 0;
    std::uint32_t alpha = 0;
};

struct BmpImage {
    std::uint32_t sizeX = 0;
    std::uint32_t sizeY = 0;
    std::uint32_t dataOffset = 0;
    std::uint32_t rowStride = 0;
    std::uint32_t paletteSize = 0;  // 1 << bitCount up to 8 bits, 0 above
    std::uint8_t bitCount = 0;      // 1, 2, 4, 8, 16, 24 or 32
    std::array<PaletteEntry, 256> palette{};
    ChannelMasks masks;             // 16 and 32 bits
    std::uint64_t headerEnd = 0;    // file offset just past the last palette or mask byte read
    std::uint32_t compression = BMP_RGB;
    bool topDown = false;           // rows stored top row first
};

// The place in storage order of picture row r (0 = top row).
constexpr std::uint32_t storedRowIndex(const BmpImage& image, std::uint32_t r)
{
    return image.topDown ? r : image.sizeY - r - 1;
}

}  // namespace kavrilo
