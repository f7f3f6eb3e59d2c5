// BmpReader: a Windows BMP picture, uncompressed or run-length encoded, stored bottom-up or
// top-down. Its rows are handed out as stored: palette indexes at 1, 4 and 8 bits, blue, green
// and red bytes at 24.
#pragma once

#include "bmp/bmp_image.h"
#include "bmp/rle_rows.h"
#include "io/byte_source.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <span>

namespace kavrilo {

class BmpReader : public PictureReader {
public:
    // Reads and tests the headers and the palette.
    explicit BmpReader(ByteSource& input);

    const Picture& picture() const override { return picture_; }

    // "Too large sizeX." when a row part to read exceeds ROW_BUFFER_SIZE (24-bit pictures wider
    // than 5461 pixels in /M2 and /M3); "File read error." when the file does not hold every byte
    // that will be read, or its run-length stream is damaged.
    void prepareRows(std::uint32_t readBytes) override;

    // One positioned read of readBytes bytes, or the decoding of one run-length-encoded row. A
    // read that stops short (an I/O error, a file that shrank) ends the run with "File read error.".
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

    const BmpImage& image() const { return image_; }

private:
    ByteSource& input_;
    BmpImage image_;
    Picture picture_;
    std::uint32_t readBytes_ = 0;
    RleRowStarts rleRows_;  // run-length-encoded pixel data: where each stored row begins
};

// Ends the run with "File read error." unless the file holds every palette byte that was read
// and, for uncompressed rows, every pixel byte that the conversion reads. Offsets are computed in
// 64 bits, so no header value can wrap them around.
void checkPictureComplete(const BmpImage& image, std::uint32_t readBytes, std::uint64_t fileSize);

}  // namespace kavrilo
