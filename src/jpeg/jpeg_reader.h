// JPEG pictures, read with libjpeg-turbo: greyscale, YCbCr and RGB pictures decoded straight to
// red-green-blue, CMYK and YCCK ones through CMYK, whose inks are taken away from white (files
// with Adobe's APP14 segment store the inks inverted, as Adobe's applications write them).
// Sequential and progressive pictures alike; EXIF orientation is not looked at.
#pragma once

#include "io/byte_source.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

class JpegDecoder;

// Streams the rows, each decoded once (a progressive picture is gathered whole by libjpeg before
// its first row). Damaged or truncated data ends the run with "File read error."; so does a
// damaged end of the file, once the last row has been read.
class JpegReader : public PictureReader {
public:
    // Reads the markers up to the first scan. The sizes are tested as soon as libjpeg has read
    // them (it refuses a zero size itself); a colour space or sample precision that cannot be
    // decoded to 8-bit colour ends the run with "Not supported color mode.", a damaged header with
    // "File read error.".
    explicit JpegReader(ByteSource& input);
    ~JpegReader() override;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    std::unique_ptr<JpegDecoder> decoder_;
    Picture picture_;
    std::uint32_t usedPixels_ = 0;       // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;  // one decoded row of the whole width; empty until decoding starts
    std::uint32_t nextRow_ = 0;
};

}  // namespace kavrilo
