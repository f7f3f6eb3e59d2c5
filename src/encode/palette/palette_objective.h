// PaletteObjective: what a palette costs a region of the picture as it is finally shown, diffused
// and seen from a little distance:
//   the region diffused with the palette (encode/palette/picture_region.h), then
//   the mean over the samples of dE76(blur(shown), blur(picture)) + 0.2 x MSE / 100,
// blur = perception/sampled_blur.h in linear light, samples every 2nd pixel of every 2nd line;
// dE76 = the distance in CIELAB (TabledLab); MSE = the mean squared difference of the unblurred
// 8-bit samples, the noise of the dither, which a search would otherwise buy blurred error with.
// Measured on the photos of bench/quality, SCREEN 5's search without the noise term gives blurred
// CIEDE2000 1.45 for 1.55, but PSNR 20.4 dB for 22.0.
//
// The rendering is the region diffused toward the palette (SCREEN 5's), or one of the caller's
// (SCREEN 4's runs of two colours, encode/palette/sc4_palette.h).
//
// One objective owns its working buffers: a search keeps one for each thread.
#pragma once

#include "encode/diffusion/carried_error.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/picture_region.h"
#include "perception/colour_space.h"
#include "perception/sampled_blur.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace kavrilo {

// A rendering of the region with a palette: every pixel's palette entry into chosen, width() a
// line, with carry for its working rows; returns the sum of the squared differences of the shown
// 8-bit samples from the averages.
using RegionRendering =
    std::function<double(const PaletteLookup& palette, CarriedError& carry, std::span<std::uint8_t> chosen)>;

class PaletteObjective {
public:
    // noiseWeight in place of 0.2 in the objective above.
    PaletteObjective(const PictureRegion& region, RegionRendering rendering, double noiseWeight);
    // The region diffused toward the palette.
    PaletteObjective(const PictureRegion& region, const LightDiffusion& how);

    double operator()(std::span<const int> codes);

private:
    struct Planes {
        std::vector<float> red;
        std::vector<float> green;
        std::vector<float> blue;

        explicit Planes(std::size_t size) : red(size), green(size), blue(size) {}

        void set(std::size_t i, const FloatColour& colour)
        {
            red[i] = colour.red;
            green[i] = colour.green;
            blue[i] = colour.blue;
        }
    };

    std::vector<FloatLab> blurredLab(const Planes& light);

    const PictureRegion& region_;
    RegionRendering rendering_;
    double noiseWeight_;
    SampledBlur blur_;
    CarriedError carry_;
    std::vector<std::uint8_t> chosen_;
    Planes shown_;
    Planes blurred_;
    std::vector<FloatLab> blurredPicture_;
};

}  // namespace kavrilo
