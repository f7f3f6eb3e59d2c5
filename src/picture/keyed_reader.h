// KeyedReader: another reader's picture with every pixel of one colour, the key, laid onto the
// backdrop instead (picture/opacity.h), as --transparent #RRGGBB asks. The key is matched
// against the colours as that reader hands them out; an indexed picture's palette entries of the
// key change, its rows do not.
#pragma once

#include "core/colour.h"
#include "picture/opacity.h"
#include "picture/picture_reader.h"

#include <cstdint>
#include <memory>
#include <span>

namespace kavrilo {

class KeyedReader : public PictureReader {
public:
    KeyedReader(std::unique_ptr<PictureReader> keyed, Colour key, Backdrop backdrop);

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t readBytes) override;
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override;
    PixelOrder pixelOrder() const override { return keyed_->pixelOrder(); }
    std::unique_ptr<PictureReader> bandReader() const override;
    void readRuns(PixelRunSink& sink) override;

private:
    std::unique_ptr<PictureReader> keyed_;
    Colour key_;
    Backdrop backdrop_;
    Picture picture_;
    std::uint32_t pixelsRead_ = 0;
};

// The true-colour pixels of the key among `pixels` pixels in `form`, laid onto the backdrop.
void replaceKey(std::span<std::uint8_t> pixels, RowForm form, Colour key, Backdrop backdrop);

}  // namespace kavrilo
