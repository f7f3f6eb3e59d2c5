// Rows of a run-length-encoded BMP: RLE8 (8 bits per pixel) and RLE4 (4 bits per pixel).
//
// The pixel data is one stream of two-byte commands, walked in storage order from the first
// stored row, pixel 0:
//   n > 0, c       encoded run: n pixels of index c; in RLE4 the two nibbles of c alternate,
//                  the high one first
//   0, 0           end of line: on to pixel 0 of the next stored row
//   0, 1           end of picture
//   0, 2, dx, dy   delta: dx pixels to the right and dy stored rows on
//   0, n >= 3      absolute run: n indexes follow (in RLE4 two a byte, the high nibble first),
//                  padded to an even number of bytes
// Pixels that the walk skips or never reaches are palette index 0. A run that reaches past the
// end of its row is cut there: encoders that pad each row to its stored length write such runs.
// A run after the last row, a delta past the end of a row or of the picture, and a stream that
// ends before every pixel is reached or the end of picture is seen, mean a damaged file.
//
// A row can only be entered where the walk first reaches it, so one walk over the whole stream,
// made before any output exists, tests the stream and notes where each stored row begins; each
// fetch then decodes just its own row from there, and memory stays one entry per row.
#pragma once

#include "bmp/bmp_image.h"
#include "io/byte_source.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

struct RleRowStart {
    std::uint64_t offset = 0;  // the stream byte at which the row's commands begin
    std::uint32_t x = 0;       // the pixel at which the walk enters the row
    bool reached = false;      // a row the walk never enters is all index 0
};

// One entry per stored row, in storage order.
using RleRowStarts = std::vector<RleRowStart>;

// Walks the whole stream; ends the run with "File read error." when it is damaged.
RleRowStarts indexRleRows(ByteSource& input, const BmpImage& image);

// Lays row r (0 = top) out as an uncompressed row of the same depth, as far as the row reaches;
// a stream that changed since it was indexed ends the run with "File read error.".
void readRleRow(ByteSource& input, const BmpImage& image, const RleRowStarts& rowStarts, std::uint32_t r,
                std::span<std::uint8_t> row);

}  // namespace kavrilo
