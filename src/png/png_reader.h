// PNG pictures, read with libpng. Every colour type and depth arrives as 8-bit RGB: the palette
// expanded, grey repeated into red, green and blue, 16-bit samples cut to their high byte,
// transparency (an alpha channel or tRNS) composited onto black; gamma, colour profiles and the
// other ancillary chunks are ignored.
#pragma once

#include "io/byte_source.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

class PngDecoder;

// Streams the rows: each is decoded once. An interlaced picture is decoded whole at the first
// row, since its passes spread every row over the whole file; only the pixels that the
// conversion uses are kept. A damaged or truncated stream ends the run with "File read error.";
// so does a damaged end of the file, once the last row has been read.
class PngReader : public PictureReader {
public:
    // The size tests on the IHDR chunk, then libpng's reading of every chunk before the pixels.
    // A header that libpng refuses ends the run with "File read error.".
    explicit PngReader(ByteSource& input);
    ~PngReader() override;
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    void decodeWholePicture();
    void toRedGreenBlue(const std::uint8_t* decoded, std::span<std::uint8_t> rowBuffer) const;

    Picture picture_;
    std::unique_ptr<PngDecoder> decoder_;
    std::uint32_t usedPixels_ = 0;            // the pixels at the start of each row that are read
    std::vector<std::uint8_t> scratch_;       // one decoded row of the whole width
    std::vector<std::uint8_t> wholePicture_;  // interlaced: the used pixels of every row
    std::uint32_t nextRow_ = 0;
};

}  // namespace kavrilo
