#include "bmp/bmp_reader.h"

#include "bmp/bmp_header.h"
#include "core/failure.h"
#include "io/block_read_source.h"

#include <algorithm>

namespace kavrilo {

namespace {

bool isRunLengthEncoded(const BmpImage& image)
{
    return image.compression == BMP_RLE8 || image.compression == BMP_RLE4;
}

std::uint64_t storedRowOffset(const BmpImage& image, std::uint32_t storedRow)
{
    return std::uint64_t{image.dataOffset} + std::uint64_t{storedRow} * image.rowStride;
}

std::uint32_t storedBytes(const BmpImage& image, std::uint32_t pixels)
{
    return packedRowBytes(pixels, image.bitCount);
}

RowForm rowFormOf(const BmpImage& image)
{
    switch (image.bitCount) {
    case 1: return RowForm::Indexed1;
    case 2:
    case 4: return RowForm::Indexed4;
    case 8: return RowForm::Indexed8;
    case 16:
    case 32: return bitfieldRowForm(image.masks, image.bitCount);
    default: return RowForm::BlueGreenRed;
    }
}

Picture pictureOf(const BmpImage& image)
{
    Picture picture;
    picture.sizeX = image.sizeX;
    picture.sizeY = image.sizeY;
    picture.rowForm = rowFormOf(image);
    for (std::size_t index = 0; index < picture.palette.size(); ++index) {
        const PaletteEntry& entry = image.palette[index];
        picture.palette[index] = Colour{entry.red, entry.green, entry.blue};
    }
    return picture;
}

// Four 2-bit indexes a byte become two 4-bit ones, each first pixel in the high bits: the
// picture is read as a 4-bit one whose palette has four entries.
void layOutTwoBitRow(std::span<const std::uint8_t> stored, std::span<std::uint8_t> row)
{
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const std::uint8_t byte = stored[i];
        row[2 * i] = static_cast<std::uint8_t>((byte >> 6) << 4 | ((byte >> 4) & 3));
        row[2 * i + 1] = static_cast<std::uint8_t>(((byte >> 2) & 3) << 4 | (byte & 3));
    }
}

// A band's reader: a copy of the prepared reader, reading through blocks of its own.
class BmpBandReader : public PictureReader {
public:
    BmpBandReader(const BmpReader& prepared, ByteSource& concurrent) : blocks_(concurrent), rows_(prepared, blocks_) {}

    const Picture& picture() const override { return rows_.picture(); }
    void prepareRows(std::uint32_t) override { fail(Message::Unreachable); }
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override
    {
        rows_.readSourceRow(r, rowBuffer);
    }

private:
    BlockReadSource blocks_;
    BmpReader rows_;
};

}  // namespace

BmpReader::BmpReader(ByteSource& input) : input_(input), image_(readBmpHeader(input)), picture_(pictureOf(image_)) {}

BmpReader::BmpReader(const BmpReader& prepared, ByteSource& input)
    : input_(input),
      image_(prepared.image_),
      picture_(prepared.picture_),
      readBytes_(prepared.readBytes_),
      pixelsLaidOut_(prepared.pixelsLaidOut_),
      storedRow_(prepared.storedRow_.size()),
      bitfieldRows_(prepared.bitfieldRows_)
{
}

std::unique_ptr<PictureReader> BmpReader::bandReader() const
{
    if (isRunLengthEncoded(image_)) {
        return nullptr;
    }
    return std::make_unique<BmpBandReader>(*this, input_.concurrentSource());
}

void BmpReader::prepareRows(std::uint32_t readBytes)
{
    readBytes_ = readBytes;
    const bool laidOut = bitsPerPixel(picture_.rowForm) != image_.bitCount;
    if (laidOut) {
        pixelsLaidOut_ = pixelsWithin(picture_, readBytes);
    }
    const bool hasAlphaMask = image_.masks.alpha != 0;
    checkPictureComplete(image_,
                         hasAlphaMask ? storedBytes(image_, image_.sizeX)
                         : laidOut    ? storedBytes(image_, pixelsLaidOut_)
                                      : readBytes,
                         input_.size());
    if (isRunLengthEncoded(image_)) {
        rleRows_ = indexRleRows(input_, image_);
    }
    if (laidOut && (image_.bitCount == 16 || image_.bitCount == 32)) {
        bitfieldRows_.emplace(image_.masks, image_.bitCount, !hasAlphaMask || !usesAlpha());
    }
    if (laidOut) {
        storedRow_.resize(storedBytes(image_, pixelsLaidOut_));
    }
}

// The rows are read in storage order up to the first pixel whose alpha is not zero. That pixel
// is in the first row of most pictures; a picture read to its end is one that leaves its alpha
// unused, whose rows are then read twice, at the speed of reading the file.
bool BmpReader::usesAlpha()
{
    storedRow_.resize(storedBytes(image_, image_.sizeX));
    for (std::uint32_t storedRow = 0; storedRow < image_.sizeY; ++storedRow) {
        readStoredRow(storedRow, storedRow_);
        if (anyAlpha(storedRow_, image_.masks.alpha, image_.bitCount)) {
            return true;
        }
    }
    return false;
}

void BmpReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    const auto row = rowBuffer.first(readBytes_);
    if (isRunLengthEncoded(image_)) {
        readRleRow(input_, image_, rleRows_, r, row);
        return;
    }
    if (storedRow_.empty()) {
        readStoredRow(storedRowIndex(image_, r), row);
        return;
    }
    readStoredRow(storedRowIndex(image_, r), storedRow_);
    if (bitfieldRows_) {
        bitfieldRows_->layOut(storedRow_, row);
    } else {
        layOutTwoBitRow(storedRow_, row);
    }
    const std::uint32_t laidOutBytes = packedRowBytes(pixelsLaidOut_, bitsPerPixel(picture_.rowForm));
    std::fill(row.begin() + static_cast<std::ptrdiff_t>(laidOutBytes), row.end(), std::uint8_t{0});
}

void BmpReader::readStoredRow(std::uint32_t storedRow, std::span<std::uint8_t> bytes)
{
    readExactly(input_, storedRowOffset(image_, storedRow), bytes);
}

void checkPictureComplete(const BmpImage& image, std::uint32_t rowBytes, std::uint64_t fileSize)
{
    // Run-length-encoded rows have no fixed place; their stream is tested as it is indexed.
    const std::uint64_t pixelEnd = storedRowOffset(image, image.sizeY - 1) + rowBytes;
    if (image.headerEnd > fileSize || (!isRunLengthEncoded(image) && pixelEnd > fileSize)) {
        fail(Message::FileReadError);
    }
}

}  // namespace kavrilo
