#include "bmp/bmp_header.h"

#include "core/failure.h"
#include "picture/picture.h"
#include "picture/picture_limits.h"
#include "picture/picture_signatures.h"

#include <algorithm>

namespace kavrilo {

namespace {

constexpr std::uint32_t INFO_HEADER_BYTES = 40;
constexpr std::uint32_t FILE_HEADER_BYTES = 14;

std::uint32_t get32le(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool isSupportedBitCount(std::uint8_t bitCount)
{
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 24;
}

// Run-length encoding exists only as RLE8 for 8-bit and RLE4 for 4-bit pictures; any other
// compression would convert into garbage.
bool isSupportedCompression(std::uint32_t compression, std::uint8_t bitCount)
{
    return compression == BMP_RGB || (compression == BMP_RLE8 && bitCount == 8) ||
           (compression == BMP_RLE4 && bitCount == 4);
}

// The palette follows the information header, whose length biSize gives; headers shorter than
// the classic 40 bytes are not trusted for that. biClrUsed may shorten the palette; the entries
// it leaves out stay black.
void readPalette(ByteSource& input, const std::uint8_t* header, BmpImage& image)
{
    const std::uint32_t infoSize = get32le(header + 14);
    const std::uint64_t offset =
        infoSize >= INFO_HEADER_BYTES ? std::uint64_t{FILE_HEADER_BYTES} + infoSize : BMP_HEADER_BYTES;
    const std::uint32_t colorsUsed = get32le(header + 46);
    const std::uint32_t entries =
        colorsUsed >= 1 && colorsUsed < image.paletteSize ? colorsUsed : image.paletteSize;

    std::array<std::uint8_t, 4 * 256> bytes{};
    input.readAt(offset, std::span(bytes).first(4 * std::size_t{entries}));
    for (std::uint32_t index = 0; index < entries; ++index) {
        const std::uint8_t* entry = bytes.data() + 4 * index;
        image.palette[index] = PaletteEntry{entry[0], entry[1], entry[2], entry[3]};
    }
    image.paletteEnd = offset + 4 * std::uint64_t{entries};
}

}  // namespace

BmpImage readBmpHeader(ByteSource& input)
{
    std::array<std::uint8_t, BMP_HEADER_BYTES> header{};
    if (input.size() < BMP_HEADER_BYTES || input.readAt(0, header) != header.size()) {
        fail(Message::NotBmpFile);
    }
    if (!bytesAt(header, 0, BMP_SIGNATURE)) {
        fail(Message::NotBmpFile);
    }

    BmpImage image;
    image.bitCount = header[28];  // the high byte of biBitCount is ignored
    if (!isSupportedBitCount(image.bitCount)) {
        fail(Message::NotSupportedColorMode);
    }
    image.compression = get32le(header.data() + 30);
    if (!isSupportedCompression(image.compression, image.bitCount)) {
        fail(Message::NotSupportedColorMode);
    }

    image.paletteSize = std::uint32_t{1} << image.bitCount;
    if (image.paletteSize <= 256) {
        readPalette(input, header.data(), image);
    }

    // The width is unsigned, so a negative one reads as a huge one; a negative height is a
    // picture stored top row first, whose height is the absolute value.
    image.sizeX = get32le(header.data() + 18);
    const std::uint32_t height = get32le(header.data() + 22);
    image.topDown = static_cast<std::int32_t>(height) < 0;
    image.sizeY = image.topDown ? 0U - height : height;
    testPictureSizes(image.sizeX, image.sizeY);

    image.dataOffset = get32le(header.data() + 10);
    image.rowStride = paddedRowBytes(image.sizeX, image.bitCount);
    return image;
}

}  // namespace kavrilo
