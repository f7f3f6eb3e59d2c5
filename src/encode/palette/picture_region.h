// PictureRegion: some lines of the picture, in their order, taken as one picture of their own:
// diffused toward a palette as a whole screen is (encode/diffusion/light_diffusion.h, the line
// parities and the last line counted within the region), so that a palette's search can score it
// on a part of the picture and the final file can be made with the same loop on all of it.
#pragma once

#include "core/colour.h"
#include "encode/diffusion/carried_error.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/palette_lookup.h"
#include "core/screen_averages.h"
#include "perception/float_colour.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

class PictureRegion {
public:
    PictureRegion(const ScreenAverages& averages, std::vector<std::uint16_t> lines);

    int width() const { return averages_.width(); }
    int height() const { return static_cast<int>(lines_.size()); }
    std::size_t pixels() const { return lines_.size() * averages_.width(); }
    std::span<const Colour> line(std::size_t r) const { return averages_.line(lines_[r]); }
    std::span<const FloatColour> lightOfLine(std::size_t r) const
    {
        return std::span(light_).subspan(r * averages_.width(), averages_.width());
    }
    const FloatColour& lightAt(std::size_t i) const { return light_[i]; }
    // The transparent pixels of line r and of the region's line after it.
    TransparentOfLines transparentOf(std::size_t r) const
    {
        return {averages_.transparentLine(lines_[r]),
                r + 1 < lines_.size() ? averages_.transparentLine(lines_[r + 1]) : std::span<const std::uint8_t>{}};
    }

    // Every pixel's palette entry into chosen, width() a line; returns the sum of the squared
    // differences of the shown 8-bit samples from the averages.
    double diffuse(const PaletteLookup& palette, const LightDiffusion& how, CarriedError& carry,
                   std::span<std::uint8_t> chosen) const;

private:
    const ScreenAverages& averages_;
    std::vector<std::uint16_t> lines_;
    std::vector<FloatColour> light_;
};

}  // namespace kavrilo
