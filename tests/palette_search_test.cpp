// The palette stages apart: the start, the search under its own objective.
#include "encode/palette/palette_objective.h"
#include "encode/palette/palette_search.h"
#include "encode/palette/palette_start.h"

#include "core/palette_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

// Three smooth ramps with a little noise, as a small photo is: fifteen k-means centres are a fair
// start for it, not the best palette.
ScreenAverages smallPhoto()
{
    std::mt19937 random(15);
    ScreenAverages photo(48, 24);
    for (std::uint16_t y = 0; y < photo.lines(); ++y) {
        for (std::uint16_t x = 0; x < photo.width(); ++x) {
            const auto ramp = [&](int base, int scale) {
                return static_cast<std::uint8_t>(std::clamp(base + scale * (x + 2 * y) / 96 + static_cast<int>(random() % 24), 0, 255));
            };
            photo.line(y)[x] = {ramp(30, 200), ramp(180, -120), ramp(90, 60)};
        }
    }
    return photo;
}

std::vector<std::uint16_t> everyLine(std::uint16_t lines)
{
    std::vector<std::uint16_t> all(lines);
    for (std::uint16_t y = 0; y < lines; ++y) {
        all[y] = y;
    }
    return all;
}

TEST(PaletteSearch, EndsBelowItsStartUnderItsObjective)
{
    const ScreenAverages photo = smallPhoto();
    const PictureRegion region(photo, everyLine(photo.lines()));
    for (const bool diffuse : {true, false}) {
        SCOPED_TRACE(diffuse ? "diffused" : "no dither");
        const LightDiffusion how{0.9f, diffuse};
        WorkerPool pool(2);
        const PaletteCodes start = startingPalette(photo, PICTURE_COLOURS);
        const PaletteCodes searched = searchedPalette(region, start, how, pool);
        ASSERT_EQ(searched.size(), PICTURE_COLOURS);
        PaletteCodes sorted = searched;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end()) << "a code twice";
        PaletteObjective objective(region, how);
        EXPECT_LT(objective(searched), objective(start));
    }
}

// A rendering that shows every pixel in entry 0: the search scores it, so it moves entry 0 alone,
// and lowers the objective of that rendering.
TEST(PaletteSearch, ScoresTheRenderingItIsGiven)
{
    const ScreenAverages photo = smallPhoto();
    const PictureRegion region(photo, everyLine(photo.lines()));
    const RegionRendering firstEntryOnly = [&](const PaletteLookup& palette, CarriedError&, std::span<std::uint8_t> chosen) {
        std::fill(chosen.begin(), chosen.end(), 0);
        double squared = 0;
        for (std::size_t r = 0; r < static_cast<std::size_t>(region.height()); ++r) {
            for (const Colour average : region.line(r)) {
                squared += squaredError(palette.shown(0), average);
            }
        }
        return squared;
    };
    WorkerPool pool(2);
    const PaletteCodes start = startingPalette(photo, PICTURE_COLOURS);
    const PaletteCodes searched = searchedPalette(region, start, firstEntryOnly, 0, pool);
    EXPECT_NE(searched[0], start[0]);
    EXPECT_TRUE(std::equal(searched.begin() + 1, searched.end(), start.begin() + 1));
    PaletteObjective objective(region, firstEntryOnly, 0);
    EXPECT_LT(objective(searched), objective(start));
}

}  // namespace
