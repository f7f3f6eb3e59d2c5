// PNG pictures, read with libpng. Every colour type and depth arrives as 8-bit RGB: the palette
// expanded, grey repeated into red, green and blue, 16-bit samples cut to their high byte,
// transparency (an alpha channel or tRNS) composited onto black; gamma, colour profiles and the
// other ancillary chunks are ignored. The rows are handed on as 24-bit blue-green-red rows, the
// layout of a 24-bit BMP row, so resampling and encoding cannot tell the difference.
#pragma once

#include "bmp/bmp_image.h"
#include "bmp/byte_source.h"
#include "bmp/row_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr std::array<std::uint8_t, 8> PNG_SIGNATURE{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

// The size tests on the IHDR chunk, then libpng's reading of every chunk before the pixels. A
// header that libpng refuses ends the run with "File read error.".
BmpImage readPngHeader(ByteSource& input);

class PngDecoder;

// Streams the rows: rows are asked for in increasing order, as the line loop does, and each is
// decoded once. An interlaced picture is decoded whole at the first row, since its passes spread
// every row over the whole file; only the pixels that the conversion uses are kept. A damaged
// or truncated stream ends the run with "File read error."; so does a damaged end of the file,
// once the last row has been read.
class PngRowReader : public RowSource {
public:
    PngRowReader(ByteSource& input, const BmpImage& image, std::uint32_t readBytes);
    ~PngRowReader() override;
    PngRowReader(const PngRowReader&) = delete;
    PngRowReader& operator=(const PngRowReader&) = delete;

    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    void decodeWholePicture();
    void toBlueGreenRed(const std::uint8_t* decoded, std::span<std::uint8_t> rowBuffer) const;

    std::unique_ptr<PngDecoder> decoder_;
    std::uint32_t sizeY_;
    std::uint32_t usedPixels_;           // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;  // one decoded row of the whole width
    std::vector<std::uint8_t> picture_;  // interlaced: the used pixels of every row
    std::uint32_t nextRow_ = 0;
};
