// CanvasReader: a picture held in memory as red, green, blue and alpha, such as one frame of an
// animation composed on its canvas, read as any picture is: its rows laid onto the backdrop.
#pragma once

#include "picture/opacity.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class CanvasReader : public PictureReader {
public:
    // The canvas stays the caller's and unchanged while the reader is in use.
    CanvasReader(std::span<const std::uint8_t> redGreenBlueAlpha, std::uint32_t width, std::uint32_t height,
                 Backdrop backdrop);

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override { pixelsRead_ = pixelsWithin(picture_, readBytes); }
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;

private:
    std::span<const std::uint8_t> canvas_;
    Backdrop backdrop_;
    Picture picture_;
    std::uint32_t pixelsRead_ = 0;
};

}  // namespace kavrilo
