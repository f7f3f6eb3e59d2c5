/*
 * Writes BMP files with less usual headers. One function lays out a 16- or 32-bit file from a
 * description; the other two take a finished plain BMP, read its fields at their fixed offsets and
 * move its palette and pixels behind a header of another length. All three end by writing the file
 * header, which depends on the final size and data offset.
 */
#include "support/bmp_headers.h"

#include "support/bmp_builder.h"

#include <algorithm>
#include <stdexcept>

namespace kavrilo {

namespace {

constexpr std::size_t FILE_HEADER_BYTES = 14;
constexpr std::size_t PLAIN_HEADER_END = 54;

// Call this once the file has its full length, since the size field is taken from file.size().
void putFileHeader(std::vector<std::uint8_t>& file, std::uint32_t dataOffset)
{
    file.at(0) = 'B';
    file.at(1) = 'M';
    put32le(file, 2, static_cast<std::uint32_t>(file.size()));
    put32le(file, 10, dataOffset);
}

}  // namespace

std::vector<std::uint8_t> writeBitfieldBmp(const BitfieldBmp& picture)
{
    // Only a 40-byte header is followed by separate masks. With BMP_BITFIELDS the pixels start at
    // 14 + 40 + 12 = 66.
    const std::size_t masksAfter =
        picture.infoSize != 40 || picture.compression == BMP_RGB ? 0 : picture.compression == BMP_BITFIELDS ? 12 : 16;
    const std::size_t dataOffset = FILE_HEADER_BYTES + picture.infoSize + masksAfter;
    const std::size_t pixelBytes = picture.bitCount / 8U;
    // Three pixels at 16 bits take 6 bytes, padded to 8.
    const std::size_t stride = (picture.width * pixelBytes + 3) / 4 * 4;
    std::vector<std::uint8_t> file(dataOffset + stride * picture.height);
    put32le(file, 14, picture.infoSize);
    put32le(file, 18, picture.width);
    put32le(file, 22, picture.height);
    put16le(file, 26, 1);
    put16le(file, 28, picture.bitCount);
    put32le(file, 30, picture.compression);
    put32le(file, 34, static_cast<std::uint32_t>(stride * picture.height));
    const std::uint32_t masks[4] = {picture.masks.red, picture.masks.green, picture.masks.blue, picture.masks.alpha};
    const std::size_t maskCount = masksAfter != 0 ? masksAfter / 4 : picture.infoSize >= 56 ? 4 : picture.infoSize >= 52 ? 3 : 0;
    for (std::size_t mask = 0; mask < maskCount; ++mask) {
        // Offset 54 serves both layouts: it is just behind a 40-byte header and also where a
        // longer one holds its red mask.
        put32le(file, PLAIN_HEADER_END + 4 * mask, masks[mask]);
    }
    if (picture.pixels.size() != std::size_t{picture.width} * picture.height) {
        throw std::invalid_argument("one pixel word for each pixel");
    }
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        std::uint8_t* row = file.data() + dataOffset + stride * (picture.height - 1 - y);
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint32_t pixel = picture.pixels[std::size_t{y} * picture.width + x];
            for (std::size_t byte = 0; byte < pixelBytes; ++byte) {
                // Low byte first; at 16 bits the upper half of the word is dropped.
                row[pixelBytes * x + byte] = static_cast<std::uint8_t>(pixel >> 8 * byte);
            }
        }
    }
    putFileHeader(file, static_cast<std::uint32_t>(dataOffset));
    return file;
}

std::vector<std::uint8_t> withCoreHeader(const std::vector<std::uint8_t>& bmp)
{
    constexpr std::size_t CORE_HEADER_END = FILE_HEADER_BYTES + 12;
    const std::uint32_t dataOffset = get32le(bmp, 10);
    // A data offset of 118 means (118 - 54) / 4 = 16 entries; this relies on the palette directly
    // following a 40-byte header.
    const std::size_t entries = (dataOffset - PLAIN_HEADER_END) / 4;
    std::vector<std::uint8_t> file(CORE_HEADER_END + 3 * entries);
    put32le(file, 14, 12);
    // The core header has 16-bit sizes, so only the low half of width and height is kept.
    put16le(file, 18, static_cast<std::uint16_t>(get32le(bmp, 18)));
    put16le(file, 20, static_cast<std::uint16_t>(get32le(bmp, 22)));
    put16le(file, 22, 1);
    put16le(file, 24, bmp.at(28));
    for (std::size_t entry = 0; entry < entries; ++entry) {
        for (std::size_t byte = 0; byte < 3; ++byte) {
            // Copies blue, green and red and leaves out each entry's fourth byte.
            file.at(CORE_HEADER_END + 3 * entry + byte) = bmp.at(PLAIN_HEADER_END + 4 * entry + byte);
        }
    }
    file.insert(file.end(), bmp.begin() + dataOffset, bmp.end());
    putFileHeader(file, static_cast<std::uint32_t>(CORE_HEADER_END + 3 * entries));
    return file;
}

std::vector<std::uint8_t> withOs2Header(const std::vector<std::uint8_t>& bmp, std::uint32_t infoSize)
{
    const std::size_t infoEnd = FILE_HEADER_BYTES + infoSize;
    std::vector<std::uint8_t> file(infoEnd + bmp.size() - PLAIN_HEADER_END);
    // A longer header keeps zeros after the 40 bytes copied; a shorter one is cut at infoEnd.
    std::copy_n(bmp.begin(), std::min(infoEnd, PLAIN_HEADER_END), file.begin());
    std::copy(bmp.begin() + PLAIN_HEADER_END, bmp.end(), file.begin() + static_cast<std::ptrdiff_t>(infoEnd));
    // The compression (at 30) and the colours used (at 46) would be read as zero.
    for (const std::size_t field : {std::size_t{30}, std::size_t{46}}) {
        // With 16 bytes the header ends at 30, so both fields are lost and must be zero in the
        // source.
        if (field >= infoEnd && get32le(bmp, field) != 0) {
            throw std::invalid_argument("the header loses a field that the picture needs");
        }
    }
    put32le(file, 14, infoSize);
    // The data moves by the change in header length: 118 becomes 94 for a 16-byte header.
    putFileHeader(file, get32le(bmp, 10) + infoSize - 40);
    return file;
}

}  // namespace kavrilo
