/*
 * Reads one row of an uncompressed BMP from its computed place in the file, and tests that the
 * file reaches as far as those reads go.
 */
#include "bmp/row_source.h"

#include "app/fatal.h"

namespace {

std::uint64_t storedRowOffset(const BmpImage& image, std::uint32_t storedRow)
{
    return std::uint64_t{image.dataOffset} + std::uint64_t{storedRow} * image.rowStride;
}

}  // namespace

void BmpRowReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    const auto row = rowBuffer.first(readBytes_);
    if (input_.readAt(storedRowOffset(image_, storedRowIndex(image_, r)), row) != row.size()) {
        fatal(Message::FileReadError);
    }
}

void checkPictureComplete(const BmpImage& image, std::uint32_t readBytes, std::uint64_t fileSize)
{
    // Run-length-encoded rows have no fixed place; their stream is tested as it is indexed.
    const bool uncompressed = image.compression == BMP_RGB;
    // The end counts readBytes, not the whole stride, so padding missing after the last row is
    // accepted. sizeY must be at least 1.
    const std::uint64_t pixelEnd = storedRowOffset(image, image.sizeY - 1) + readBytes;
    if (image.paletteEnd > fileSize || (uncompressed && pixelEnd > fileSize)) {
        fatal(Message::FileReadError);
    }
}
