// GifAnimation: every frame of a GIF as a browser shows it while the animation plays, one after
// another on one canvas of red, green, blue and alpha. The canvas is the logical screen, widened
// by a first frame that reaches past it, as the first frame alone is read (gif_reader.h); it starts
// transparent. Each frame is drawn where it lies, its transparent index leaving the canvas as it
// was; then, before the next frame, its disposal: 2 clears its area to transparent, 3 puts back
// the canvas as it was before the frame, anything else leaves it.
//
// Only the canvas is held (4 bytes a pixel, twice that while a frame of disposal 3 is shown) and
// one row of a frame; the frames are decoded as they come, so memory does not grow with their
// number. A canvas above ANIMATION_CANVAS_CEILING is refused with "Not enough memory.", so that
// the two copies stay within 512 MiB.
#pragma once

#include "gif/gif_reader.h"
#include "io/byte_source.h"
#include "picture/animation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace kavrilo {

class GifAnimation : public Animation {
public:
    explicit GifAnimation(ByteSource& input);

    bool nextFrame() override;
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::span<const std::uint8_t> canvas() const override { return canvas_; }

private:
    void check(int result) const;
    void dispose();
    void drawFrame(int transparentIndex);

    GifStream stream_;
    std::unique_ptr<GifFileType, GifFileCloser> gif_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::vector<std::uint8_t> canvas_;
    std::vector<std::uint8_t> before_;  // the canvas before the last frame, for its disposal 3
    int disposal_ = 0;                   // of the last frame drawn
    std::uint32_t left_ = 0;             // its area
    std::uint32_t top_ = 0;
    std::uint32_t frameWidth_ = 0;
    std::uint32_t frameHeight_ = 0;
};

}  // namespace kavrilo
