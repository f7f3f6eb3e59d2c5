#include "encode/screen/sc5_screen.h"

#include "core/sc5_byte.h"
#include "core/sc6_byte.h"
#include "core/screen_layout.h"
#include "encode/diffusion/carried_error.h"
#include "encode/diffusion/light_diffusion.h"
#include "encode/palette/picture_region.h"
#include "encode/palette/msx2_colours.h"
#include "encode/palette/palette_lookup.h"
#include "encode/palette/palette_search.h"
#include "encode/palette/palette_start.h"
#include "encode/palette/seen_palette.h"

#include <algorithm>
#include <array>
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
PaletteCodes diffusionsPalette(const ScreenAverages& averages, Dither dither, std::size_t entries, WorkerPool& pool)
{
    const LightDiffusion how{DIFFUSED_PART, dither == Dither::Diffuse};
    const PictureRegion searched(averages, searchedLines(averages.lines()));
    return searchedPalette(searched, startingPalette(averages, entries), how, pool);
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

// Colours 1 to 15 of the palette as the codes of the palette stages, and back.
PaletteCodes codesOf(const ScreenPalette& palette)
{
    PaletteCodes codes;
    for (std::size_t c = 1; c < PALETTE_COLOURS; ++c) {
        codes.push_back(codeOf(palette[c].red, palette[c].green, palette[c].blue));
    }
    return codes;
}

ScreenPalette paletteOf(const PaletteCodes& codes)
{
    ScreenPalette palette{};  // colour 0 black
    for (std::size_t c = 0; c < PICTURE_COLOURS; ++c) {
        palette[c + 1] = levelsOfCode(codes[c]);
    }
    return palette;
}

// The picture's pixels, each an entry of codes (TRANSPARENT_CHOICE for a transparent one), and the
// palette of the given number of entries: with Dither::Search searched together with the rendering
// unless it is given, in which case only the rendering is.
PaletteCodes renderedPicture(const ScreenAverages& averages, Dither dither, float runPreference, std::size_t entries,
                             WorkerPool& pool, const std::optional<ScreenPalette>& imposed, std::vector<std::uint8_t>& chosen)
{
    // The search for the eye sees every pixel through its neighbours, transparent ones too: a
    // picture with transparent pixels is diffused instead.
    if (dither == Dither::Search && !averages.hasTransparent()) {
        const LightDiffusion how{DIFFUSED_PART, true};
        return imposed ? seenPalette(averages, codesOf(*imposed), how, seen(), runPreference, pool, chosen, 1)
                       : seenPalette(averages, diffusionsPalette(averages, Dither::Diffuse, entries, pool), how, seen(),
                                     runPreference, pool, chosen);
    }
    const Dither usedDither = dither == Dither::Search ? Dither::Diffuse : dither;
    return diffusedPicture(averages, imposed ? codesOf(*imposed) : diffusionsPalette(averages, usedDither, entries, pool),
                           usedDither, chosen);
}

}  // namespace

ScreenPalette encodeSc5Screen(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool,
                              std::size_t lineBytes, std::span<std::uint8_t> bitmap,
                              const std::optional<ScreenPalette>& imposed)
{
    std::vector<std::uint8_t> chosen;
    const PaletteCodes codes = renderedPicture(averages, dither, runPreference, PICTURE_COLOURS, pool, imposed, chosen);
    const std::size_t width = averages.width();
    // Entry e of the palette is colour e + 1; a transparent pixel is colour 0.
    const auto colourOf = [](std::uint8_t entry) {
        return entry == TRANSPARENT_CHOICE ? std::uint8_t{0} : static_cast<std::uint8_t>(entry + 1);
    };
    for (std::size_t y = 0; y < averages.lines(); ++y) {
        const std::uint8_t* line = chosen.data() + y * width;
        for (std::size_t x = 0; x < width; x += SC5_PIXELS_PER_BYTE) {
            const std::uint8_t right = x + 1 < width ? colourOf(line[x + 1]) : std::uint8_t{0};
            bitmap[y * lineBytes + x / SC5_PIXELS_PER_BYTE] = packSc5Pair(colourOf(line[x]), right);
        }
    }
    return imposed ? *imposed : paletteOf(codes);
}

ScreenPalette sc5Palette(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool)
{
    std::vector<std::uint8_t> chosen;
    return paletteOf(renderedPicture(averages, dither, runPreference, PICTURE_COLOURS, pool, std::nullopt, chosen));
}

ScreenPalette encodeSc6Screen(const ScreenAverages& averages, Dither dither, float runPreference, WorkerPool& pool,
                              std::span<std::uint8_t> bitmap)
{
    std::vector<std::uint8_t> chosen;
    // Transparent pixels take colour 0, the backdrop, black in the palette: the picture is drawn
    // in the other three.
    const std::uint8_t firstColour = averages.hasTransparent() ? 1 : 0;
    const auto entries = static_cast<std::uint8_t>(SC6_COLOURS - firstColour);
    const PaletteCodes codes = renderedPicture(averages, dither, runPreference, entries, pool, std::nullopt, chosen);
    // Colour 0 fills the screen beside a narrower picture and shows in the border, so it is the
    // darkest entry (by luma in levels: 3 red, 6 green, 1 blue).
    std::array<std::uint8_t, SC6_COLOURS> byDarkness{0, 1, 2, 3};
    const auto luma = [&](std::uint8_t entry) {
        const PaletteLevels levels = levelsOfCode(codes[entry]);
        return 3 * levels.red + 6 * levels.green + levels.blue;
    };
    std::stable_sort(byDarkness.begin(), byDarkness.begin() + entries,
                     [&](std::uint8_t a, std::uint8_t b) { return luma(a) < luma(b); });
    std::array<std::uint8_t, SC6_COLOURS> colourOfEntry{};
    ScreenPalette palette{};  // colour 0 black where the transparent pixels take it
    for (std::uint8_t rank = 0; rank < entries; ++rank) {
        const auto colour = static_cast<std::uint8_t>(rank + firstColour);
        colourOfEntry[byDarkness[rank]] = colour;
        palette[colour] = levelsOfCode(codes[byDarkness[rank]]);
    }
    const std::size_t width = averages.width();
    for (std::size_t y = 0; y < averages.lines(); ++y) {
        const std::uint8_t* line = chosen.data() + y * width;
        for (std::size_t x = 0; x < width; x += SC6_PIXELS_PER_BYTE) {
            std::array<std::uint8_t, SC6_PIXELS_PER_BYTE> quad{};
            for (std::size_t i = 0; i < SC6_PIXELS_PER_BYTE && x + i < width; ++i) {
                quad[i] = line[x + i] == TRANSPARENT_CHOICE ? std::uint8_t{0} : colourOfEntry[line[x + i]];
            }
            bitmap[y * SC6_LINE_BYTES + x / SC6_PIXELS_PER_BYTE] = packSc6Quad(quad);
        }
    }
    return palette;
}

}  // namespace kavrilo
