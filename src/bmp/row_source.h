// Where the line loop gets the rows of the picture from, top row first.
#pragma once

#include "bmp/bmp_image.h"
#include "bmp/byte_source.h"

#include <cstdint>
#include <span>

class RowSource {
public:
    virtual ~RowSource() = default;

    // Fills the start of rowBuffer with the bytes of picture row r (0 = top row) that the
    // conversion uses, laid out as a stored BMP row.
    virtual void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) = 0;
};

// Rows of an uncompressed BMP, stored bottom-up or top-down: one positioned read of readBytes bytes per row. A read
// that stops short (an I/O error, a file that shrank) ends the run with "File read error.".
class BmpRowReader : public RowSource {
public:
    BmpRowReader(ByteSource& input, const BmpImage& image, std::uint32_t readBytes)
        : input_(input), image_(image), readBytes_(readBytes)
    {
    }

    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    ByteSource& input_;
    const BmpImage& image_;
    std::uint32_t readBytes_;
};

// Ends the run with "File read error." unless the file holds every palette byte that was read
// and, for uncompressed rows, every pixel byte that the conversion reads. Offsets are computed in 64 bits, so no header
// value can wrap them around.
void checkPictureComplete(const BmpImage& image, std::uint32_t readBytes, std::uint64_t fileSize);
