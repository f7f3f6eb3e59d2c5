// JPEG pictures, read with libjpeg-turbo: greyscale, YCbCr and RGB pictures decoded straight to
// blue-green-red, CMYK and YCCK ones through CMYK, whose inks are taken away from white (files
// with Adobe's APP14 segment store the inks inverted, as Adobe's applications write them).
// Sequential and progressive pictures alike; EXIF orientation is not looked at. The rows are
// handed on as 24-bit blue-green-red rows, the layout of a 24-bit BMP row.
#pragma once

#include "bmp/bmp_image.h"
#include "bmp/byte_source.h"
#include "bmp/row_source.h"

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

inline constexpr std::array<std::uint8_t, 3> JPEG_SIGNATURE{0xFF, 0xD8, 0xFF};

// Reads the markers up to the first scan. The sizes are tested as soon as libjpeg has read them
// (it refuses a zero size itself); a colour space or sample precision that cannot be decoded to
// 8-bit colour ends the run with "Not supported color mode.", a damaged header with
// "File read error.".
BmpImage readJpegHeader(ByteSource& input);

class JpegDecoder;

// Streams the rows in increasing order, each decoded once (a progressive picture is gathered
// whole by libjpeg before its first row). Damaged or truncated data ends the run with
// "File read error."; so does a damaged end of the file, once the last row has been read.
class JpegRowReader : public RowSource {
public:
    JpegRowReader(ByteSource& input, const BmpImage& image, std::uint32_t readBytes);
    ~JpegRowReader() override;
    JpegRowReader(const JpegRowReader&) = delete;
    JpegRowReader& operator=(const JpegRowReader&) = delete;

    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    std::unique_ptr<JpegDecoder> decoder_;
    std::uint32_t sizeY_;
    std::uint32_t usedPixels_;           // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;  // one decoded row of the whole width
    std::uint32_t nextRow_ = 0;
};
