// JPEG pictures, read with libjpeg-turbo: greyscale, YCbCr and RGB pictures decoded straight to
// red-green-blue, CMYK and YCCK ones through CMYK, whose inks are taken away from white (files
// with Adobe's APP14 segment store the inks inverted, as Adobe's applications write them).
// Sequential and progressive pictures alike, turned upright by the orientation of their EXIF
// block.
#pragma once

#include "io/byte_source.h"
#include "picture/orientation.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

// A progressive picture comes in scans, each of which refines some coefficients of every block,
// and libjpeg accepts a scan repeated any number of times, each repeat costing a pass over the
// whole picture. Encoders write up to a few dozen (libjpeg's own progression: 10 for colour), so
// a picture of more scans is refused as damaged.
inline constexpr int JPEG_MAX_SCANS = 100;

class JpegDecoder;

// Streams the rows, each decoded once (a progressive picture is gathered whole by libjpeg before
// its first row, in at most DECODER_MEMORY_CEILING of memory and JPEG_MAX_SCANS scans); the rows of a
// photo stored turned are handed out as runs of the upright picture. Damaged or truncated data,
// and too many scans, end the run with "File read error."; so does a file whose markers do not
// reach the end-of-image marker, found before anything is decoded (jpeg_markers.h), however few
// rows the conversion uses. Memory that libjpeg cannot have ends it with "Not enough memory.".
class JpegReader : public PictureReader {
public:
    // Reads the markers up to the first scan, then walks the rest to the end-of-image marker. The
    // sizes are tested as soon as libjpeg has read them (it refuses a zero size itself); a colour
    // space or sample precision that cannot be decoded to 8-bit colour ends the run with "Not
    // supported color mode.", a damaged header or a missing end with "File read error.".
    explicit JpegReader(ByteSource& input);
    ~JpegReader() override;
    JpegReader(const JpegReader&) = delete;
    JpegReader& operator=(const JpegReader&) = delete;

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    void check(bool done) const;
    void readRow();
    // The first `pixels` pixels of the row last read, as red-green-blue.
    std::span<const std::uint8_t> redGreenBlue(std::uint32_t pixels);

    std::unique_ptr<JpegDecoder> decoder_;
    Picture picture_;
    Orientation orientation_;
    std::uint32_t usedPixels_ = 0;       // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;  // one decoded row of the whole width
    std::vector<std::uint8_t> light_;    // that row as red-green-blue, for CMYK rows
    std::uint32_t nextRow_ = 0;
};

}  // namespace kavrilo
