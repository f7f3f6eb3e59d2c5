// CroppedReader: a window of another reader's picture, as a picture of its own. The window is in
// the pixels of the picture as its reader hands it out, so after a photo's turn upright; rows of
// 1 and 4 bits come out as 8-bit indexes, since a window's left edge need not fall on a byte.
#pragma once

#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

struct CropWindow {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    friend bool operator==(const CropWindow&, const CropWindow&) = default;
};

class CroppedReader : public PictureReader {
public:
    // Fails with CropOutsidePicture unless the window lies wholly inside the picture.
    CroppedReader(std::unique_ptr<PictureReader> whole, const CropWindow& window);

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override { return whole_->pixelOrder(); }
    std::unique_ptr<PictureReader> bandReader() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    std::unique_ptr<PictureReader> whole_;
    CropWindow window_;
    Picture picture_;
    std::uint32_t pixelsRead_ = 0;  // of each row of the window
    std::vector<std::uint8_t> wholeRow_;
};

}  // namespace kavrilo
