/*
 * Scores a palette by rendering the region with it, blurring what is shown and comparing that with
 * the picture's blur, which the constructor computes once. Each call overwrites the same working
 * buffers, so calls on one object must not overlap, while a copy has buffers of its own. The
 * region is held by reference and must outlive the objective and its copies.
 */
#include "encode/palette/palette_objective.h"

#include "encode/palette/msx2_colours.h"
#include "encode/palette/palette_lookup.h"

#include <cmath>
#include <utility>

namespace kavrilo {

namespace {

constexpr double NOISE_WEIGHT = 0.2;
constexpr int SAMPLE_STEP = 2;  // in both directions

}  // namespace

PaletteObjective::PaletteObjective(const PictureRegion& region, const LightDiffusion& how)
    : PaletteObjective(region, [&region, how](const PaletteLookup& palette, CarriedError& carry, std::span<std::uint8_t> chosen) {
          return region.diffuse(palette, how, carry, chosen);
      }, NOISE_WEIGHT)
{
}

// The blur is built before the buffers that take its sample count; the members' order in the class
// decides this.
PaletteObjective::PaletteObjective(const PictureRegion& region, RegionRendering rendering, double noiseWeight)
    : region_(region), rendering_(std::move(rendering)), noiseWeight_(noiseWeight), blur_(region.width(), region.height(), SAMPLE_STEP), chosen_(region.pixels()),
      shown_(region.pixels()), blurred_(blur_.samples())
{
    Planes picture(region.pixels());
    for (std::size_t r = 0, i = 0; r < static_cast<std::size_t>(region.height()); ++r) {
        for (const FloatColour& light : region.lightOfLine(r)) {
            picture.set(i++, light);
        }
    }
    blurredPicture_ = blurredLab(picture);
}

double PaletteObjective::operator()(std::span<const int> codes)
{
    const PaletteLookup palette(codes);
    const double squared = rendering_(palette, carry_, chosen_);
    for (std::size_t i = 0; i < chosen_.size(); ++i) {
        // A transparent pixel shows as the picture has it: it makes no difference to any palette.
        shown_.set(i, chosen_[i] == TRANSPARENT_CHOICE ? region_.lightAt(i) : palette.light(chosen_[i]));
    }
    // Both blurs sample the same places, so sample s here and in blurredPicture_ can be compared
    // directly.
    const std::vector<FloatLab> blurred = blurredLab(shown_);
    double difference = 0;
    for (std::size_t s = 0; s < blurred.size(); ++s) {
        difference += std::sqrt(squaredDistance(blurred[s], blurredPicture_[s]));
    }
    // The sum runs over three channels, hence the 3: a mean square of 300 at weight 0.2 adds 0.6
    // to the mean distance.
    const double meanSquared = squared / (3.0 * static_cast<double>(chosen_.size()));
    return difference / static_cast<double>(blurred.size()) + noiseWeight_ * meanSquared / 100;
}

// Blurs each channel in linear light and only then converts to CIELAB, because light mixes
// linearly and CIELAB values do not. It overwrites blurred_ but returns a vector of its own.
std::vector<FloatLab> PaletteObjective::blurredLab(const Planes& light)
{
    std::vector<FloatLab> lab(blur_.samples());
    blur_(light.red, blurred_.red);
    blur_(light.green, blurred_.green);
    blur_(light.blue, blurred_.blue);
    for (std::size_t s = 0; s < lab.size(); ++s) {
        lab[s] = tabledLab()(blurred_.red[s], blurred_.green[s], blurred_.blue[s]);
    }
    return lab;
}

}  // namespace kavrilo
