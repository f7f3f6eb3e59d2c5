#include "bmp/bmp_header.h"

#include "core/failure.h"
#include "core/little_endian.h"
#include "picture/picture.h"
#include "picture/picture_limits.h"
#include "picture/picture_signatures.h"

#include <algorithm>
#include <bit>

namespace kavrilo {

namespace {

constexpr std::uint32_t FILE_HEADER_BYTES = 14;
constexpr std::uint32_t CORE_HEADER_BYTES = 12;
constexpr std::uint32_t INFO_HEADER_BYTES = 40;
constexpr std::uint32_t V3_HEADER_BYTES = 56;  // the shortest header with an alpha mask
constexpr std::uint32_t MASKS_OFFSET = FILE_HEADER_BYTES + INFO_HEADER_BYTES;

// The file header, the information header laid out as a 40-byte one, and the four masks.
using HeaderBytes = std::array<std::uint8_t, MASKS_OFFSET + 16>;

enum class HeaderForm { Core, Os2, Windows };

std::uint16_t get16le(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>(littleEndian(bytes, 2));
}

std::uint32_t get32le(const std::uint8_t* bytes)
{
    return littleEndian(bytes, 4);
}

void put32le(std::uint8_t* bytes, std::uint32_t value)
{
    for (int byte = 0; byte < 4; ++byte, value >>= 8) {
        bytes[byte] = static_cast<std::uint8_t>(value);
    }
}

HeaderForm headerFormOf(std::uint32_t infoSize)
{
    if (infoSize == CORE_HEADER_BYTES) {
        return HeaderForm::Core;
    }
    const bool windowsSize = infoSize == INFO_HEADER_BYTES || infoSize == 52 || infoSize == V3_HEADER_BYTES;
    return infoSize >= 16 && infoSize <= 64 && !windowsSize ? HeaderForm::Os2 : HeaderForm::Windows;
}

// The bytes of the information header that the fields are read from. Any other size, even a
// damaged one, is read as the 40-byte header.
std::uint32_t fieldBytes(HeaderForm form, std::uint32_t infoSize)
{
    switch (form) {
    case HeaderForm::Core: return CORE_HEADER_BYTES;
    case HeaderForm::Os2: return std::min(infoSize, INFO_HEADER_BYTES);
    case HeaderForm::Windows: return INFO_HEADER_BYTES;
    }
    return INFO_HEADER_BYTES;
}

// Lays the core header and the short OS/2 headers out as the 40-byte one, so that one set of
// offsets reads every form: the 16-bit fields widened, the fields that a header lacks zero.
void layOutAsInfoHeader(HeaderBytes& header, HeaderForm form, std::uint32_t infoSize)
{
    std::uint8_t* const info = header.data() + FILE_HEADER_BYTES;
    if (form == HeaderForm::Core) {
        const std::uint16_t width = get16le(info + 4);
        const std::uint16_t height = get16le(info + 6);
        const std::uint16_t planes = get16le(info + 8);
        const std::uint16_t bitCount = get16le(info + 10);
        std::fill(info + 4, header.data() + MASKS_OFFSET, std::uint8_t{0});
        put32le(info + 4, width);
        put32le(info + 8, height);
        put32le(info + 12, planes | std::uint32_t{bitCount} << 16);
    } else {
        std::fill(info + fieldBytes(form, infoSize), header.data() + MASKS_OFFSET, std::uint8_t{0});
    }
}

bool isSupportedBitCount(std::uint8_t bitCount)
{
    switch (bitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
    case 16:
    case 24:
    case 32: return true;
    default: return false;
    }
}

// Run-length encoding exists only as RLE8 for 8-bit and RLE4 for 4-bit pictures, and channel
// masks only for 16- and 32-bit ones; OS/2 headers use 3 and 4 for Huffman coding and RLE24.
// Anything else (embedded JPEG or PNG, CMYK) would convert into garbage.
bool isSupportedCompression(std::uint32_t compression, std::uint8_t bitCount, HeaderForm form)
{
    switch (compression) {
    case BMP_RGB: return true;
    case BMP_RLE8: return bitCount == 8;
    case BMP_RLE4: return bitCount == 4;
    case BMP_BITFIELDS:
    case BMP_ALPHABITFIELDS: return form == HeaderForm::Windows && (bitCount == 16 || bitCount == 32);
    default: return false;
    }
}

ChannelMasks defaultMasks(std::uint8_t bitCount)
{
    return bitCount == 16 ? ChannelMasks{0x7C00, 0x03E0, 0x001F, 0} : ChannelMasks{0xFF0000, 0xFF00, 0xFF, 0};
}

// BI_BITFIELDS gives three masks, and an alpha mask where the header has room for it;
// BI_ALPHABITFIELDS gives all four, after a 40-byte header too. Masks that the file does not
// hold in full are left zero here, like the palette, for checkPictureComplete to refuse.
void readMasks(const HeaderBytes& header, std::size_t bytesRead, BmpImage& image)
{
    if (image.compression == BMP_RGB) {
        image.masks = defaultMasks(image.bitCount);
        return;
    }
    const std::uint32_t infoSize = get32le(header.data() + FILE_HEADER_BYTES);
    const bool alpha = image.compression == BMP_ALPHABITFIELDS || infoSize >= V3_HEADER_BYTES;
    image.headerEnd = MASKS_OFFSET + (alpha ? 16 : 12);
    if (bytesRead >= image.headerEnd) {
        const std::uint8_t* masks = header.data() + MASKS_OFFSET;
        image.masks = ChannelMasks{get32le(masks), get32le(masks + 4), get32le(masks + 8), alpha ? get32le(masks + 12) : 0};
    }
}

// Each mask is one run of bits within the pixel, or none.
bool areReadable(const ChannelMasks& masks, std::uint8_t bitCount)
{
    const std::uint32_t pixelBits = bitCount == 32 ? ~std::uint32_t{0} : (std::uint32_t{1} << bitCount) - 1;
    return std::ranges::all_of(std::array{masks.red, masks.green, masks.blue, masks.alpha}, [&](std::uint32_t mask) {
        const std::uint32_t run = mask == 0 ? 0 : mask >> std::countr_zero(mask);
        return (mask & ~pixelBits) == 0 && (run & (run + 1)) == 0;
    });
}

// The palette follows the information header, whose length biSize gives; Windows headers
// shorter than the classic 40 bytes are not trusted for that. biClrUsed may shorten the palette;
// the entries it leaves out stay black.
void readPalette(ByteSource& input, const HeaderBytes& header, HeaderForm form, BmpImage& image)
{
    const std::uint32_t infoSize = get32le(header.data() + FILE_HEADER_BYTES);
    const std::uint64_t offset =
        std::uint64_t{FILE_HEADER_BYTES} + (form == HeaderForm::Windows ? std::max(infoSize, INFO_HEADER_BYTES) : infoSize);
    const std::uint32_t entryBytes = form == HeaderForm::Core ? 3 : 4;
    const std::uint32_t colorsUsed = get32le(header.data() + 46);
    const std::uint32_t entries =
        colorsUsed >= 1 && colorsUsed < image.paletteSize ? colorsUsed : image.paletteSize;

    std::array<std::uint8_t, 4 * 256> bytes{};
    input.readAt(offset, std::span(bytes).first(std::size_t{entryBytes} * entries));
    for (std::uint32_t index = 0; index < entries; ++index) {
        const std::uint8_t* entry = bytes.data() + entryBytes * index;
        image.palette[index] = PaletteEntry{entry[0], entry[1], entry[2], entryBytes == 4 ? entry[3] : std::uint8_t{0}};
    }
    image.headerEnd = offset + std::uint64_t{entryBytes} * entries;
}

}  // namespace

BmpImage readBmpHeader(ByteSource& input)
{
    HeaderBytes header{};
    const std::size_t bytesRead = input.readAt(0, header);
    const std::uint32_t infoSize = bytesRead >= FILE_HEADER_BYTES + 4 ? get32le(header.data() + FILE_HEADER_BYTES) : 0;
    const HeaderForm form = headerFormOf(infoSize);
    if (bytesRead < FILE_HEADER_BYTES + fieldBytes(form, infoSize) || !bytesAt(header, 0, BMP_SIGNATURE)) {
        fail(Message::NotBmpFile);
    }
    layOutAsInfoHeader(header, form, infoSize);

    BmpImage image;
    image.bitCount = header[28];  // the high byte of biBitCount is ignored
    if (!isSupportedBitCount(image.bitCount)) {
        fail(Message::NotSupportedColorMode);
    }
    image.compression = get32le(header.data() + 30);
    if (!isSupportedCompression(image.compression, image.bitCount, form)) {
        fail(Message::NotSupportedColorMode);
    }

    if (image.bitCount <= 8) {
        image.paletteSize = std::uint32_t{1} << image.bitCount;
        readPalette(input, header, form, image);
    } else if (image.bitCount != 24) {
        readMasks(header, bytesRead, image);
        if (!areReadable(image.masks, image.bitCount)) {
            fail(Message::NotSupportedColorMode);
        }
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
