#include "bmp/bmp_reader.h"

#include "bmp/bmp_header.h"
#include "core/failure.h"

namespace kavrilo {

namespace {

std::uint64_t storedRowOffset(const BmpImage& image, std::uint32_t storedRow)
{
    return std::uint64_t{image.dataOffset} + std::uint64_t{storedRow} * image.rowStride;
}

RowForm rowFormOf(std::uint8_t bitCount)
{
    switch (bitCount) {
    case 1: return RowForm::Indexed1;
    case 4: return RowForm::Indexed4;
    case 8: return RowForm::Indexed8;
    default: return RowForm::BlueGreenRed;
    }
}

Picture pictureOf(const BmpImage& image)
{
    Picture picture;
    picture.sizeX = image.sizeX;
    picture.sizeY = image.sizeY;
    picture.rowForm = rowFormOf(image.bitCount);
    for (std::size_t index = 0; index < picture.palette.size(); ++index) {
        const PaletteEntry& entry = image.palette[index];
        picture.palette[index] = Colour{entry.red, entry.green, entry.blue};
    }
    return picture;
}

}  // namespace

BmpReader::BmpReader(ByteSource& input) : input_(input), image_(readBmpHeader(input)), picture_(pictureOf(image_)) {}

void BmpReader::prepareRows(std::uint32_t readBytes)
{
    if (readBytes > ROW_BUFFER_SIZE) {
        fail(Message::TooLargeSizeX);
    }
    readBytes_ = readBytes;
    checkPictureComplete(image_, readBytes, input_.size());
    if (image_.compression != BMP_RGB) {
        rleRows_ = indexRleRows(input_, image_);
    }
}

void BmpReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    const auto row = rowBuffer.first(readBytes_);
    if (image_.compression != BMP_RGB) {
        readRleRow(input_, image_, rleRows_, r, row);
    } else if (input_.readAt(storedRowOffset(image_, storedRowIndex(image_, r)), row) != row.size()) {
        fail(Message::FileReadError);
    }
}

void checkPictureComplete(const BmpImage& image, std::uint32_t readBytes, std::uint64_t fileSize)
{
    // Run-length-encoded rows have no fixed place; their stream is tested as it is indexed.
    const bool uncompressed = image.compression == BMP_RGB;
    const std::uint64_t pixelEnd = storedRowOffset(image, image.sizeY - 1) + readBytes;
    if (image.paletteEnd > fileSize || (uncompressed && pixelEnd > fileSize)) {
        fail(Message::FileReadError);
    }
}

}  // namespace kavrilo
