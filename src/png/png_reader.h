// PNG pictures, read with libpng. A palette picture arrives as palette indexes, one a byte
// whatever its depth, the palette laid onto black by its tRNS alphas, so that its pixels are
// added as an 8-bit BMP's are; every other colour type and depth as 8-bit RGB: grey repeated
// into red, green and blue, 16-bit samples cut to their high byte, transparency (an alpha
// channel or tRNS) composited onto black. Gamma, colour profiles and the other ancillary chunks
// are ignored, except the orientation in an eXIf chunk before the pixels. (Onto white instead, for
// the second reading that --transparent makes: picture/opacity.h.)
#pragma once

#include "io/byte_source.h"
#include "picture/opacity.h"
#include "picture/orientation.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

class PngDecoder;

// Streams the rows: each is decoded once, in a few rows of memory. The passes of an interlaced
// picture, which spread every row over the whole file, are handed out as they come, each pass row
// a run of every second, fourth or eighth pixel; so are the rows of a picture that its eXIf
// orientation turns. A damaged or truncated stream ends the run with "File read error.", and so
// does a file whose chunks do not reach IEND whole, found before any row is read (png_chunks.h),
// however few rows the conversion uses. An allocation that libpng cannot make ends it with "Not
// enough memory."; an eXIf chunk costs at most EXIF_BYTES_READ, whatever its length.
class PngReader : public PictureReader {
public:
    // The size tests on the IHDR chunk, the walk of every chunk to IEND, then libpng's reading of
    // the chunks before the pixels. A header that libpng refuses ends the run with "File read
    // error.".
    explicit PngReader(ByteSource& input, Backdrop backdrop = Backdrop::Black);
    ~PngReader() override;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    void check(bool done) const;
    void readRow();
    // The first `pixels` decoded pixels of the row last read, in the picture's row form.
    std::span<const std::uint8_t> rowPixels(std::uint32_t pixels);

    Backdrop backdrop_;
    Picture picture_;
    std::uint32_t storedSizeX_ = 0;
    std::uint32_t storedSizeY_ = 0;
    Orientation orientation_;
    std::unique_ptr<PngDecoder> decoder_;
    std::uint32_t usedPixels_ = 0;      // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;  // one decoded row of the whole width
    std::vector<std::uint8_t> opaque_;   // that row composited onto the backdrop, when it has alpha
    std::uint32_t nextRow_ = 0;
};

}  // namespace kavrilo
