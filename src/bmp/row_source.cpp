#include "bmp/row_source.h"

#include "app/fatal.h"

namespace {

// The file stores the bottom row first, so picture row 0 is the last stored row.
std::uint64_t storedRowOffset(const BmpImage& image, std::uint32_t r)
{
    return std::uint64_t{image.dataOffset} + std::uint64_t{image.sizeY - r - 1} * image.rowStride;
}

}  // namespace

void BmpRowReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    const auto row = rowBuffer.first(readBytes_);
    if (input_.readAt(storedRowOffset(image_, r), row) != row.size()) {
        fatal(Message::FileReadError);
    }
}

void checkPictureComplete(const BmpImage& image, std::uint32_t readBytes, std::uint64_t fileSize)
{
    const std::uint64_t pixelEnd = storedRowOffset(image, 0) + readBytes;
    if (image.paletteEnd > fileSize || pixelEnd > fileSize) {
        fatal(Message::FileReadError);
    }
}
