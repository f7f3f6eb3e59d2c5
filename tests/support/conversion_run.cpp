/*
 * Passes a picture held in memory through preparation and conversion, and returns either the
 * finished file or the line that describes the failure. A second path prepares a picture in the
 * same way but reads its pixels back instead: a reader that works in runs is drained through a
 * collector that puts each run in its place, and any other reader is asked for its rows from 0
 * upwards. Both ways give one colour a pixel, row after row.
 */
#include "support/conversion_run.h"

#include "app/convert_picture.h"
#include "core/failure.h"
#include "resample/read_pixel.h"

#include <algorithm>
#include <stdexcept>

namespace kavrilo {

Settings conversionSettings(std::uint8_t mode, std::uint8_t quality)
{
    Settings settings;
    settings.mode = mode;
    settings.quality = quality;
    return settings;
}

Converted convertToScreenFile(const Settings& settings, const std::vector<std::uint8_t>& picture)
{
    MemorySource input(picture);
    try {
        PreparedPicture prepared(settings, input);
        return Converted{convertPicture(settings, prepared), {}};
    } catch (const Failure& failure) {
        // Only a Failure becomes a message; another exception passes through to the test.
        return Converted{{}, converterLine(failure)};
    }
}

std::string messageOf(const std::vector<std::uint8_t>& picture, std::uint8_t mode)
{
    return convertToScreenFile(conversionSettings(mode), picture).message;
}

namespace {

// Lays every run into the picture, and fails the test on a pixel given twice or never.
class PixelCollector : public PixelRunSink {
public:
    explicit PixelCollector(const Picture& picture)
        : picture_(picture), colours_(std::size_t{picture.sizeX} * picture.sizeY), given_(colours_.size(), false)
    {
    }

    void addRun(const PixelRun& run, std::span<const std::uint8_t> pixels) override
    {
        for (std::uint32_t k = 0; k < run.count; ++k) {
            // A negative step works through unsigned wrap-around: from x 5 with step -1, k = 2
            // gives 3.
            const std::uint32_t x = run.x + k * static_cast<std::uint32_t>(run.stepX);
            const std::uint32_t y = run.y + k * static_cast<std::uint32_t>(run.stepY);
            const std::size_t at = std::size_t{y} * picture_.sizeX + x;
            // at() throws on a position past the last pixel, so the unchecked writes below stay
            // inside both vectors.
            if (given_.at(at)) {
                throw std::logic_error("a pixel given twice");
            }
            given_[at] = true;
            colours_[at] = readPixel(pixels, picture_, k);
        }
    }

    std::vector<Colour> colours() const
    {
        if (std::find(given_.begin(), given_.end(), false) != given_.end()) {
            throw std::logic_error("a pixel never given");
        }
        return colours_;
    }

private:
    // Held by reference, so the picture must outlive the collector.
    const Picture& picture_;
    std::vector<Colour> colours_;
    std::vector<bool> given_;
};

}  // namespace

std::vector<Colour> pictureColours(const std::vector<std::uint8_t>& picture)
{
    MemorySource input(picture);
    PreparedPicture prepared(conversionSettings(2), input);
    if (prepared.reader().pixelOrder() == PixelOrder::InRuns) {
        PixelCollector collector(prepared.picture());
        prepared.reader().readRuns(collector);
        return collector.colours();
    }
    // The buffer is reused for each row and grows beyond ROW_BUFFER_SIZE when the plan reads more
    // bytes.
    std::vector<std::uint8_t> row(std::max(ROW_BUFFER_SIZE, prepared.plan().readBytes));
    std::vector<Colour> colours;
    for (std::uint32_t r = 0; r < prepared.picture().sizeY; ++r) {
        prepared.reader().readSourceRow(r, row);
        for (std::uint32_t x = 0; x < prepared.picture().sizeX; ++x) {
            colours.push_back(readPixel(row, prepared.picture(), x));
        }
    }
    return colours;
}

}  // namespace kavrilo
