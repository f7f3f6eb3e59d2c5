/*
 * Reads a whole WebP into memory, checks its canvas size and steps libwebp's animation decoder
 * through it, one composed RGBA canvas per nextFrame() call. The constructor does all the loading
 * and checking but decodes no frame, so canvas_ stays empty until nextFrame() first returns true.
 */
#include "webp/webp_animation.h"

#include "core/failure.h"
#include "picture/picture_limits.h"

#include <webp/decode.h>
#include <webp/demux.h>

namespace kavrilo {

namespace {

constexpr std::uint64_t CANVAS_CHANNELS = 4;

}  // namespace

void WebpAnimDecoderDeleter::operator()(WebPAnimDecoder* decoder) const
{
    WebPAnimDecoderDelete(decoder);
}

WebpAnimation::WebpAnimation(ByteSource& input)
{
    // Tested before the resize, so that an oversized file fails without its buffer being
    // allocated.
    if (input.size() > DECODER_MEMORY_CEILING) {
        fail(Message::NotEnoughMemory);
    }
    file_.resize(static_cast<std::size_t>(input.size()));
    readExactly(input, 0, file_);
    // The canvas's size from the headers, before the decoder makes its canvases.
    WebPBitstreamFeatures features{};
    if (WebPGetFeatures(file_.data(), file_.size(), &features) != VP8_STATUS_OK) {
        fail(Message::FileReadError);
    }
    width_ = static_cast<std::uint32_t>(features.width);
    height_ = static_cast<std::uint32_t>(features.height);
    testPictureSizes(width_, height_);
    if (std::uint64_t{width_} * height_ * CANVAS_CHANNELS > ANIMATION_CANVAS_CEILING) {
        fail(Message::NotEnoughMemory);
    }
    WebPAnimDecoderOptions options;
    if (WebPAnimDecoderOptionsInit(&options) == 0) {
        fail(Message::Unreachable);
    }
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    // WebPData only points into file_, which the decoder goes on reading: file_ must not change
    // while decoder_ exists. Being declared first, it is also destroyed last.
    const WebPData data{file_.data(), file_.size()};
    decoder_.reset(WebPAnimDecoderNew(&data, &options));
    if (!decoder_) {
        fail(Message::FileReadError);
    }
}

bool WebpAnimation::nextFrame()
{
    if (WebPAnimDecoderHasMoreFrames(decoder_.get()) == 0) {
        return false;
    }
    std::uint8_t* pixels = nullptr;
    int timestamp = 0;
    if (WebPAnimDecoderGetNext(decoder_.get(), &pixels, &timestamp) == 0) {
        fail(Message::FileReadError);
    }
    // A view of the decoder's own buffer, valid only until the next frame is fetched or the
    // decoder is deleted.
    canvas_ = std::span<const std::uint8_t>(pixels, std::size_t{width_} * height_ * CANVAS_CHANNELS);
    return true;
}

}  // namespace kavrilo
