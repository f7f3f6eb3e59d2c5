/*
 * Gathers chosen lines of a picture into one continuous run of linear light, then diffuses them
 * line by line toward a palette while adding up the error of what is shown. The averages are held
 * by reference and must outlive the region.
 */
#include "encode/palette/picture_region.h"

#include "core/output_line.h"
#include "perception/colour_space.h"

#include <utility>

namespace kavrilo {

// light_ is sized by pixels(), which reads averages_ and lines_, so both must stay declared before
// it.
PictureRegion::PictureRegion(const ScreenAverages& averages, std::vector<std::uint16_t> lines)
    : averages_(averages), lines_(std::move(lines)), light_(pixels())
{
    for (std::size_t r = 0, i = 0; r < lines_.size(); ++r) {
        for (const Colour average : line(r)) {
            light_[i++] = lightOf(average);
        }
    }
}

double PictureRegion::diffuse(const PaletteLookup& palette, const LightDiffusion& how, CarriedError& carry,
                              std::span<std::uint8_t> chosen) const
{
    std::int64_t squared = 0;
    for (std::size_t r = 0; r < lines_.size(); ++r) {
        const LinePlace place{static_cast<std::uint8_t>(r & 1), r + 1 == lines_.size()};
        const std::span<std::uint8_t> lineEntries = chosen.subspan(r * averages_.width(), averages_.width());
        diffuseLineInLight(lightOfLine(r), place, carry, how, palette, lineEntries, transparentOf(r));
        const std::span<const Colour> averagesOfLine = line(r);
        for (std::size_t x = 0; x < averagesOfLine.size(); ++x) {
            // A transparent pixel has no palette entry to look up, and adds no error.
            if (lineEntries[x] != TRANSPARENT_CHOICE) {
                squared += squaredError(palette.shown(lineEntries[x]), averagesOfLine[x]);
            }
        }
    }
    return static_cast<double>(squared);
}

}  // namespace kavrilo
