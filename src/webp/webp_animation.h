// WebpAnimation: every frame of a WebP as a browser shows it while the animation plays, composed
// by libwebp's animation decoder (each frame blended over the canvas or put in place of it, and
// its area cleared before the next one, as the frame says); a still WebP is one frame. libwebp
// decodes from the whole file in memory, so the file is held, at most DECODER_MEMORY_CEILING, with
// the decoder's two canvases of 4 bytes a pixel, at most ANIMATION_CANVAS_CEILING each; above
// either, "Not enough memory.". Memory does not grow with the number of frames.
#pragma once

#include "io/byte_source.h"
#include "picture/animation.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

struct WebPAnimDecoder;

namespace kavrilo {

struct WebpAnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const;
};

class WebpAnimation : public Animation {
public:
    explicit WebpAnimation(ByteSource& input);

    bool nextFrame() override;
    std::uint32_t width() const override { return width_; }
    std::uint32_t height() const override { return height_; }
    std::span<const std::uint8_t> canvas() const override { return canvas_; }

private:
    std::vector<std::uint8_t> file_;
    std::unique_ptr<WebPAnimDecoder, WebpAnimDecoderDeleter> decoder_;
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::span<const std::uint8_t> canvas_;
};

}  // namespace kavrilo
