/*
 * Presents a window of another reader's picture by translating requests into that reader's
 * coordinates. Rows are read whole into wholeRow_ and the window's part is copied out; pictures
 * delivered as runs go through CroppedRuns, which trims each run and passes it on. Both paths use
 * copyPixels, so they unpack small indexes alike. prepareRows must come before readSourceRow,
 * since it sizes the row buffer and sets how many pixels are copied.
 */
#include "picture/cropped_reader.h"

#include <algorithm>

namespace kavrilo {

namespace {

RowForm windowRowForm(RowForm form)
{
    return form == RowForm::Indexed1 || form == RowForm::Indexed4 ? RowForm::Indexed8 : form;
}

// Pixels from .. from + count - 1 of packed pixels in `form`, into `out` in windowRowForm(form).
void copyPixels(std::span<const std::uint8_t> pixels, RowForm form, std::uint32_t from, std::uint32_t count,
                std::uint8_t* out)
{
    switch (form) {
    case RowForm::Indexed1:
        // The leftmost pixel is in the top bit: x = 10 is read from byte 1, shifted down by 5.
        for (std::uint32_t x = from; x < from + count; ++x) {
            *out++ = static_cast<std::uint8_t>((pixels[x / 8] >> (7 - x % 8)) & 1);
        }
        return;
    case RowForm::Indexed4:
        // Even pixels take the high half of their byte, so x = 5 is the low half of byte 2.
        for (std::uint32_t x = from; x < from + count; ++x) {
            *out++ = static_cast<std::uint8_t>(x % 2 == 0 ? pixels[x / 2] >> 4 : pixels[x / 2] & 0x0F);
        }
        return;
    default: {
        const std::size_t bytes = bitsPerPixel(form) / 8;
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(from * bytes), count * bytes, out);
        return;
    }
    }
}

// The runs of the whole picture, cut to the window and moved to its corner.
class CroppedRuns : public PixelRunSink {
public:
    // The window and the sink are held by reference, so this object must not outlive the readRuns
    // call that makes it.
    CroppedRuns(const CropWindow& window, RowForm form, PixelRunSink& sink) : window_(window), form_(form), sink_(sink)
    {
    }

    void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) override
    {
        // A run goes along a row or a column: the other coordinate is fixed.
        const bool alongRow = run.stepY == 0;
        const std::uint32_t fixed = alongRow ? run.y : run.x;
        const std::uint32_t fixedFrom = alongRow ? window_.y : window_.x;
        const std::uint32_t fixedSpan = alongRow ? window_.height : window_.width;
        // The lower bound is tested first because the unsigned subtraction after it would wrap for
        // a position before the window.
        if (fixed < fixedFrom || fixed - fixedFrom >= fixedSpan || run.count == 0) {
            return;
        }
        // Signed 64-bit positions let a run start before the window or step backwards past zero
        // without wrapping.
        const std::int64_t start = alongRow ? run.x : run.y;
        const std::int64_t step = alongRow ? run.stepX : run.stepY;
        const std::int64_t windowFrom = alongRow ? window_.x : window_.y;
        const std::int64_t windowTo = windowFrom + (alongRow ? window_.width : window_.height);
        // The pixels k of the run whose position start + k * step lies in [windowFrom, windowTo).
        std::uint32_t first = run.count;
        std::uint32_t last = 0;
        // Positions move steadily one way, so the hits are consecutive. With start 10, step -3,
        // count 4 and window [3, 8), the positions are 10, 7, 4, 1: first is 1, last is 2, and the
        // run then starts at 7 - 3 = 4. Without a hit, first stays at run.count.
        for (std::uint32_t k = 0; k < run.count; ++k) {
            const std::int64_t at = start + step * k;
            if (at >= windowFrom && at < windowTo) {
                first = std::min(first, k);
                last = k;
            }
        }
        if (first == run.count) {
            return;
        }
        const std::uint32_t count = last - first + 1;
        // Forms of 1 and 4 bits divide to 0 bytes here but are unpacked to one byte a pixel, hence
        // the minimum of 1.
        buffer_.resize(std::size_t{count} * std::max<std::uint32_t>(1, bitsPerPixel(form_) / 8));
        copyPixels(pixels, form_, first, count, buffer_.data());
        const std::int64_t firstAt = start + step * first;
        PixelRun moved = run;
        moved.count = count;
        moved.x = alongRow ? static_cast<std::uint32_t>(firstAt - windowFrom) : run.x - window_.x;
        moved.y = alongRow ? run.y - window_.y : static_cast<std::uint32_t>(firstAt - windowFrom);
        // The pixels handed on lie in buffer_, which the next run overwrites.
        sink_.addRun(moved, buffer_);
    }

private:
    const CropWindow& window_;
    RowForm form_;
    PixelRunSink& sink_;
    std::vector<std::uint8_t> buffer_;
};

}  // namespace

CroppedReader::CroppedReader(std::unique_ptr<PictureReader> whole, const CropWindow& window)
    : whole_(std::move(whole)), window_(window), picture_(whole_->picture())
{
    const Picture& full = whole_->picture();
    // The sizes are compared by subtraction, after x and y are known to be inside. A sum could
    // wrap: x = 1 with width 0xFFFFFFFF would give 0.
    if (window.width == 0 || window.height == 0 || window.x >= full.sizeX || window.y >= full.sizeY ||
        window.width > full.sizeX - window.x || window.height > full.sizeY - window.y) {
        fail(Message::CropOutsidePicture);
    }
    picture_.sizeX = window.width;
    picture_.sizeY = window.height;
    picture_.rowForm = windowRowForm(full.rowForm);
}

void CroppedReader::prepareRows(std::uint32_t readBytes)
{
    pixelsRead_ = pixelsWithin(picture_, readBytes);
    const RowForm form = whole_->picture().rowForm;
    // The whole reader's rows start at its own left edge, so they must reach through the window's
    // last wanted pixel: at x = 100 with 50 pixels wanted, 150 pixels.
    const std::uint32_t wholeBytes = paddedRowBytes(window_.x + pixelsRead_, bitsPerPixel(form));
    wholeRow_.assign(std::max(ROW_BUFFER_SIZE, wholeBytes), 0);
    whole_->prepareRows(wholeBytes);
}

void CroppedReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    whole_->readSourceRow(window_.y + r, wholeRow_);
    copyPixels(wholeRow_, whole_->picture().rowForm, window_.x, pixelsRead_, rowBuffer.data());
}

std::unique_ptr<PictureReader> CroppedReader::bandReader() const
{
    std::unique_ptr<PictureReader> band = whole_->bandReader();
    if (!band) {
        return nullptr;
    }
    auto cropped = std::make_unique<CroppedReader>(std::move(band), window_);
    // The band takes over the prepared state instead of calling prepareRows, so prepareRows must
    // have run here first. It gets a row buffer of its own, so reading a band leaves this reader's
    // row untouched.
    cropped->pixelsRead_ = pixelsRead_;
    cropped->wholeRow_.assign(wholeRow_.size(), 0);
    return cropped;
}

void CroppedReader::readRuns(PixelRunSink& sink)
{
    // Runs arrive in the whole picture's form, not in the widened form of picture_.
    CroppedRuns cropped(window_, whole_->picture().rowForm, sink);
    whole_->readRuns(cropped);
}

}  // namespace kavrilo
