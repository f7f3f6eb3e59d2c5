// BmpReader: a BMP picture, uncompressed, run-length encoded or of channel masks, stored
// bottom-up or top-down. Its rows are handed out as stored at 1, 4, 8 and 24 bits (palette
// indexes, or blue, green and red bytes) and at 32 bits without alpha in the byte order most
// tools write; 2-bit rows as 4-bit ones, other 16- and 32-bit rows as true-colour ones
// (bitfield_rows.h).
#pragma once

#include "bmp/bitfield_rows.h"
#include "bmp/bmp_image.h"
#include "bmp/rle_rows.h"
#include "io/byte_source.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavrilo {

class BmpReader : public PictureReader {
public:
    // Reads and tests the headers and the palette.
    explicit BmpReader(ByteSource& input);

    // A copy of a prepared reader of rows that are not run-length encoded, reading through
    // another source.
    BmpReader(const BmpReader& prepared, ByteSource& input);

    const Picture& picture() const override { return picture_; }

    // "File read error." when the file does not hold every byte that will be read, or its
    // run-length stream is damaged. A picture with an alpha mask is read here up to its first
    // pixel whose alpha is not zero, to know whether it is opaque; so the file must hold all
    // of it.
    void prepareRows(std::uint32_t readBytes) override;

    // One positioned read of the stored bytes of the row, or the decoding of one
    // run-length-encoded row. A read that stops short (an I/O error, a file that shrank) ends
    // the run with "File read error.".
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

    // Rows that are not run-length encoded, read through blocks of its own from the concurrent
    // source below this reader's (io/byte_source.h).
    std::unique_ptr<PictureReader> bandReader() const override;

private:
    void readStoredRow(std::uint32_t storedRow, std::span<std::uint8_t> bytes);
    bool usesAlpha();

    ByteSource& input_;
    BmpImage image_;
    Picture picture_;
    std::uint32_t readBytes_ = 0;
    std::uint32_t pixelsLaidOut_ = 0;      // pixels of each row read into storedRow_
    std::vector<std::uint8_t> storedRow_;  // a row whose stored form is not its row form
    RleRowStarts rleRows_;                 // run-length-encoded pixel data: where each stored row begins
    std::optional<BitfieldRows> bitfieldRows_;
};

// Ends the run with "File read error." unless the file holds every header and palette byte that
// was read and, for rows that are not run-length encoded, the first rowBytes bytes of every
// row. Offsets are computed in 64 bits, so no header value can wrap them around.
void checkPictureComplete(const BmpImage& image, std::uint32_t rowBytes, std::uint64_t fileSize);

}  // namespace kavrilo
