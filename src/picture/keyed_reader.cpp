/*
 * Replaces one exact colour of another reader's picture with the backdrop's grey level. Indexed
 * pictures are settled once, in the constructor, by changing the palette, and their rows and runs
 * then pass through as they are. True-colour pixels are changed as they are delivered, by
 * replaceKey, either in the caller's row buffer or in a copy of each run. prepareRows must come
 * before readSourceRow, which changes only the pixels it counted.
 */
#include "picture/keyed_reader.h"

#include <algorithm>
#include <vector>

namespace kavrilo {

namespace {

bool isIndexed(RowForm form)
{
    return bitsPerPixel(form) <= 8;
}

class KeyedRuns : public PixelRunSink {
public:
    KeyedRuns(const Picture& picture, Colour key, Backdrop backdrop, PixelRunSink& sink)
        : picture_(picture), key_(key), backdrop_(backdrop), sink_(sink)
    {
    }

    void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) override
    {
        // The run's pixels are read-only, so they are copied before the key is replaced. The copy
        // is reused, and the next run overwrites it.
        pixels_.assign(pixels.begin(), pixels.end());
        replaceKey(std::span(pixels_).first(std::size_t{run.count} * trueColourPixelBytes(picture_.rowForm)),
                   picture_.rowForm, key_, backdrop_);
        sink_.addRun(run, pixels_);
    }

private:
    const Picture& picture_;
    Colour key_;
    Backdrop backdrop_;
    PixelRunSink& sink_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace

void replaceKey(std::span<std::uint8_t> pixels, RowForm form, Colour key, Backdrop backdrop)
{
    const SampleOrder order = sampleOrder(form);
    const std::size_t bytes = trueColourPixelBytes(form);
    const std::uint8_t level = backdropLevel(backdrop);
    // The bound stops before an incomplete last pixel, which is left as it is.
    for (std::size_t at = 0; at + bytes <= pixels.size(); at += bytes) {
        std::uint8_t* pixel = &pixels[at];
        // All three samples must match exactly; a colour one level away in a single channel is
        // kept.
        if (pixel[order.red] == key.red && pixel[order.green] == key.green && pixel[order.blue] == key.blue) {
            pixel[order.red] = pixel[order.green] = pixel[order.blue] = level;
        }
    }
}

KeyedReader::KeyedReader(std::unique_ptr<PictureReader> keyed, Colour key, Backdrop backdrop)
    : keyed_(std::move(keyed)), key_(key), backdrop_(backdrop), picture_(keyed_->picture())
{
    if (isIndexed(picture_.rowForm)) {
        const std::uint8_t level = backdropLevel(backdrop);
        // Each palette entry equal to the key changes, so duplicates of the colour are covered
        // too.
        std::replace(picture_.palette.begin(), picture_.palette.end(), key, Colour{level, level, level});
    }
}

void KeyedReader::prepareRows(std::uint32_t readBytes)
{
    pixelsRead_ = pixelsWithin(picture_, readBytes);
    keyed_->prepareRows(readBytes);
}

void KeyedReader::readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer)
{
    keyed_->readSourceRow(r, rowBuffer);
    if (!isIndexed(picture_.rowForm)) {
        replaceKey(rowBuffer.first(std::size_t{pixelsRead_} * trueColourPixelBytes(picture_.rowForm)),
                   picture_.rowForm, key_, backdrop_);
    }
}

std::unique_ptr<PictureReader> KeyedReader::bandReader() const
{
    std::unique_ptr<PictureReader> band = keyed_->bandReader();
    if (!band) {
        return nullptr;
    }
    // The constructor applies the key to the band's own palette again, but the pixel count must be
    // carried over: left at 0, no true-colour pixel of the band would be changed.
    auto keyed = std::make_unique<KeyedReader>(std::move(band), key_, backdrop_);
    keyed->pixelsRead_ = pixelsRead_;
    return keyed;
}

void KeyedReader::readRuns(PixelRunSink& sink)
{
    // Runs of indexes need no change, as their colours come from the palette already altered, so
    // the sink is handed over directly and no copy is made.
    if (isIndexed(picture_.rowForm)) {
        keyed_->readRuns(sink);
        return;
    }
    KeyedRuns keyed(picture_, key_, backdrop_, sink);
    keyed_->readRuns(keyed);
}

}  // namespace kavrilo
