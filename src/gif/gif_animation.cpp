/*
 * Plays a GIF onto one canvas, a frame for each call of nextFrame. A call reads up to the next
 * frame's header, undoes the previous frame by its disposal, records the new frame's area and
 * disposal, and draws it; drawing decodes the frame's rows from the same stream, so the next call
 * goes on at the following record. An empty canvas_ means that no frame has come yet. When the
 * frames end, the canvas keeps the last one, as its disposal is not carried out.
 */
#include "gif/gif_animation.h"

#include "core/failure.h"
#include "picture/picture_limits.h"

#include <algorithm>
#include <array>

#include <gif_lib.h>

namespace kavrilo {

namespace {

constexpr std::size_t CANVAS_CHANNELS = 4;
constexpr int DISPOSE_TO_BACKGROUND = 2;
constexpr int DISPOSE_TO_PREVIOUS = 3;

}  // namespace

GifAnimation::GifAnimation(ByteSource& input) : stream_{input}
{
    int error = 0;
    // giflib keeps the address of stream_, so this object must stay in place while the file is
    // open.
    gif_.reset(DGifOpen(&stream_, readGif, &error));
    if (!gif_) {
        fail(failureOf(error));
    }
}

void GifAnimation::check(int result) const
{
    if (result != GIF_OK) {
        fail(failureOf(gif_->Error));
    }
}

bool GifAnimation::nextFrame()
{
    const std::optional<FrameControl> control = readToNextFrame(gif_.get());
    if (!control) {
        if (canvas_.empty()) {
            fail(Message::FileReadError);  // no frame at all
        }
        return false;
    }
    const GifImageDesc& image = gif_->Image;
    if (canvas_.empty()) {
        // Only the first frame sets the size: a screen 100 wide with a frame 20 wide at 90 gives
        // 110, and later frames are clipped to that.
        width_ = std::max(static_cast<std::uint32_t>(gif_->SWidth), static_cast<std::uint32_t>(image.Left + image.Width));
        height_ = std::max(static_cast<std::uint32_t>(gif_->SHeight), static_cast<std::uint32_t>(image.Top + image.Height));
        testPictureSizes(width_, height_);
        if (std::uint64_t{width_} * height_ * CANVAS_CHANNELS > ANIMATION_CANVAS_CEILING) {
            fail(Message::NotEnoughMemory);
        }
        canvas_.assign(std::size_t{width_} * height_ * CANVAS_CHANNELS, 0);
    } else {
        // Must come before the fields below are overwritten, as it works on the previous frame's
        // area.
        dispose();
    }
    left_ = static_cast<std::uint32_t>(image.Left);
    top_ = static_cast<std::uint32_t>(image.Top);
    frameWidth_ = static_cast<std::uint32_t>(image.Width);
    frameHeight_ = static_cast<std::uint32_t>(image.Height);
    disposal_ = control->disposal;
    if (disposal_ == DISPOSE_TO_PREVIOUS) {
        // Copied after the previous disposal and before drawing, which is the state that disposal
        // 3 goes back to.
        before_ = canvas_;
    }
    drawFrame(control->transparentIndex);
    return true;
}

void GifAnimation::dispose()
{
    if (disposal_ == DISPOSE_TO_PREVIOUS) {
        canvas_.swap(before_);
        before_.clear();
        before_.shrink_to_fit();
    } else if (disposal_ == DISPOSE_TO_BACKGROUND) {
        for (std::uint32_t y = top_; y < std::min(height_, top_ + frameHeight_); ++y) {
            // Both ends are clamped to the row: on a canvas 110 wide, a frame 30 wide at 100
            // clears columns 100 to 109.
            const std::size_t from = (std::size_t{y} * width_ + std::min(left_, width_)) * CANVAS_CHANNELS;
            const std::size_t to = (std::size_t{y} * width_ + std::min(width_, left_ + frameWidth_)) * CANVAS_CHANNELS;
            std::fill(canvas_.begin() + static_cast<std::ptrdiff_t>(from), canvas_.begin() + static_cast<std::ptrdiff_t>(to),
                      std::uint8_t{0});
        }
    }
}

void GifAnimation::drawFrame(int transparentIndex)
{
    const ColorMapObject* table = gif_->Image.ColorMap != nullptr ? gif_->Image.ColorMap : gif_->SColorMap;
    const int entries = table != nullptr ? table->ColorCount : 0;
    std::vector<GifPixelType> row(frameWidth_);
    const auto drawRow = [&](std::uint32_t frameRow) {
        // Every row is decoded, even one outside the canvas, because giflib hands rows out in file
        // order and the next would otherwise be wrong.
        check(DGifGetLine(gif_.get(), row.data(), static_cast<int>(frameWidth_)));
        const std::uint32_t y = top_ + frameRow;
        for (std::uint32_t x = 0; x < frameWidth_ && y < height_ && left_ + x < width_; ++x) {
            const int index = row[x];
            if (index == transparentIndex) {
                continue;
            }
            std::uint8_t* pixel = &canvas_[(std::size_t{y} * width_ + left_ + x) * CANVAS_CHANNELS];
            // Indexes past the table are black, as in the first frame's reading.
            const GifColorType colour = index < entries ? table->Colors[index] : GifColorType{0, 0, 0};
            pixel[0] = colour.Red;
            pixel[1] = colour.Green;
            pixel[2] = colour.Blue;
            pixel[3] = 255;
        }
    };
    if (gif_->Image.Interlace) {
        for (const auto& [firstRow, rowStep] : INTERLACE_PASSES) {
            for (std::uint32_t frameRow = firstRow; frameRow < frameHeight_; frameRow += rowStep) {
                drawRow(frameRow);
            }
        }
    } else {
        for (std::uint32_t frameRow = 0; frameRow < frameHeight_; ++frameRow) {
            drawRow(frameRow);
        }
    }
}

}  // namespace kavrilo
