// WebP pictures, read with libwebp: lossy, lossless, with or without alpha (laid onto black), and
// of an animation the first frame over its canvas, the pixels it leaves uncovered black; turned
// upright by the orientation of the EXIF chunk. (Onto white instead, uncovered pixels white, for
// the second reading that --transparent makes: picture/opacity.h.)
#pragma once

#include "io/byte_source.h"
#include "picture/frame_area.h"
#include "picture/opacity.h"
#include "picture/orientation.h"
#include "picture/picture_reader.h"
#include "webp/webp_layout.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

// libwebp decodes a picture only whole, from the whole bitstream in memory, so the reader holds
// both: the bytes, the decoded frame at 3 (4 with alpha) bytes a pixel, and libwebp's own copy of
// the pixels (4 bytes a pixel for a lossless bitstream, 5 for a lossy one with alpha), and for a
// lossless bitstream the images and tables read from it (lossless_tables.h). Their sum is found
// before anything is decoded and refused with "Not enough memory." above DECODER_MEMORY_CEILING;
// so is any allocation that fails. A damaged or truncated file ends the run with "File read
// error.".
class WebpReader : public PictureReader {
public:
    explicit WebpReader(ByteSource& input, Backdrop backdrop = Backdrop::Black);

    const Picture& picture() const override { return picture_; }
    // Decodes the frame.
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    void placeFrame(const WebpLayout& layout, std::uint32_t width, std::uint32_t height);
    // The first `pixels` pixels of stored row y as red-green-blue.
    std::span<const std::uint8_t> storedRow(std::uint32_t y, std::uint32_t pixels);

    Backdrop backdrop_;
    Picture picture_;
    std::uint32_t storedSizeX_ = 0;
    std::uint32_t storedSizeY_ = 0;
    Orientation orientation_;
    FrameArea frame_;
    bool alpha_ = false;
    std::vector<std::uint8_t> bitstream_;      // until decoded
    std::unique_ptr<std::uint8_t[]> decoded_;  // the frame, 3 or 4 bytes a pixel
    std::vector<std::uint8_t> frameRow_;       // one row of the frame, onto the backdrop
    std::vector<std::uint8_t> row_;            // one stored row of the picture
    std::uint32_t usedPixels_ = 0;
};

}  // namespace kavrilo
