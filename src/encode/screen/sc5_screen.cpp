#include "encode/screen/sc5_screen.h"

#include "core/sc5_byte.h"
#include "encode/diffusion/carried_error.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/picture_region.h"
#include "encode/palette/msx2_colours.h"
#include "encode/palette/palette_lookup.h"
#include "encode/palette/palette_search.h"
#include "encode/palette/palette_start.h"
#include "encode/palette/seen_palette.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace kavrilo {

namespace {

constexpr float DIFFUSED_PART = 0.9f;

// The share of the nearer distance (SeenError): measured on bench/quality's photos (S-CIELAB at
// 10 / 20 pixels per degree), 0.2 gives 10.43 / 4.27; 0.25 10.21 / 4.46.
const SeenError& seen()
{
    static const SeenError error(0.2);
    return error;
}

// The palette searched for the picture diffused (or not) toward it.
PaletteCodes diffusionsPalette(const ScreenAverages& averages, Dither dither, WorkerPool& pool)
{
    const LightDiffusion how{DIFFUSED_PART, dither == Dither::Diffuse};
    const PictureRegion searched(averages, searchedLines(averages.lines()));
    return searchedPalette(searched, startingPalette(averages, PICTURE_COLOURS), how, pool);
}

PaletteCodes diffusedPicture(const ScreenAverages& averages, PaletteCodes codes, Dither dither, std::vector<std::uint8_t>& chosen)
{
    const LightDiffusion how{DIFFUSED_PART, dither == Dither::Diffuse};
    std::vector<std::uint16_t> everyLine(averages.lines());
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        everyLine[y] = y;
    }
    const PictureRegion picture(averages, std::move(everyLine));
    chosen.resize(picture.pixels());
    CarriedError carry;
    picture.diffuse(PaletteLookup(codes), how, carry, chosen);
    return codes;
}

// The codes of colours 1 to 15 of a palette.
PaletteCodes codesOf(const ScreenPalette& palette)
{
    PaletteCodes codes(PICTURE_COLOURS);
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        codes[c] = codeOf(palette[c + 1].red, palette[c + 1].green, palette[c + 1].blue);
    }
    return codes;
}

}  // namespace

ScreenPalette encodeSc5Screen(const ScreenAverages& averages, Dither dither, WorkerPool& pool,
                              std::span<std::uint8_t> bitmap, const std::optional<ScreenPalette>& imposed)
{
    std::vector<std::uint8_t> chosen;
    // The search for the eye sees every pixel through its neighbours, transparent ones too: a
    // picture with transparent pixels is diffused instead.
    const Dither usedDither = dither == Dither::Search ? Dither::Diffuse : dither;
    const PaletteCodes codes = imposed ? diffusedPicture(averages, codesOf(*imposed), usedDither, chosen)
                               : dither == Dither::Search && !averages.hasTransparent()
                                   ? seenPalette(averages, diffusionsPalette(averages, Dither::Diffuse, pool),
                                                 LightDiffusion{DIFFUSED_PART, true}, seen(), pool, chosen)
                                   : diffusedPicture(averages, diffusionsPalette(averages, usedDither, pool), usedDither,
                                                     chosen);

    const std::size_t width = averages.width();
    // Entry e of the palette is colour e + 1; a transparent pixel is colour 0.
    const auto colourOf = [](std::uint8_t entry) {
        return entry == TRANSPARENT_CHOICE ? std::uint8_t{0} : static_cast<std::uint8_t>(entry + 1);
    };
    for (std::size_t y = 0; y < averages.lines(); ++y) {
        const std::uint8_t* line = chosen.data() + y * width;
        for (std::size_t x = 0; x < width; x += SC5_PIXELS_PER_BYTE) {
            const std::uint8_t right = x + 1 < width ? colourOf(line[x + 1]) : std::uint8_t{0};
            bitmap[y * SC5_LINE_BYTES + x / SC5_PIXELS_PER_BYTE] = packSc5Pair(colourOf(line[x]), right);
        }
    }
    ScreenPalette palette{};  // colour 0 black
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        palette[c + 1] = levelsOfCode(codes[c]);
    }
    return palette;
}

}  // namespace kavrilo
