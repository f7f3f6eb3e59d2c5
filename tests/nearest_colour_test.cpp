// The nearest lookup against trying every colour in turn, for the sets it serves (a SCREEN 5
// palette of 15 in FloatLab, the 256 SCREEN 8 colours in Lab) and for sets full of ties: equal
// colours at several indexes, across the blocks of 16 too, where the first index must win.
#include "encode/palette/nearest_colour.h"

#include "core/sc8_byte.h"
#include "encode/palette/msx2_colours.h"
#include "perception/colour_space.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>

using namespace kavrilo;

namespace {

template <typename AnyLab>
std::size_t nearestByTryingAll(const std::vector<AnyLab>& colours, const AnyLab& wanted)
{
    std::size_t best = 0;
    for (std::size_t c = 1; c < colours.size(); ++c) {
        if (squaredDistance(colours[c], wanted) < squaredDistance(colours[best], wanted)) {
            best = c;
        }
    }
    return best;
}

// Wanted colours anywhere in CIELAB and beyond its range, and each colour of the set exactly.
template <typename AnyLab>
void expectTheSameAsTryingAll(const std::vector<AnyLab>& colours, std::mt19937& random)
{
    std::vector<AnyLab> wanted(colours);
    std::uniform_real_distribution<double> lightness(-10, 110);
    std::uniform_real_distribution<double> chroma(-130, 130);
    for (int n = 0; n < 3000; ++n) {
        using Scalar = decltype(AnyLab::lightness);
        wanted.push_back({static_cast<Scalar>(lightness(random)), static_cast<Scalar>(chroma(random)),
                          static_cast<Scalar>(chroma(random))});
    }
    const NearestColour<AnyLab> lookup(colours);
    for (const AnyLab& colour : wanted) {
        ASSERT_EQ(lookup.nearest(colour), nearestByTryingAll(colours, colour))
            << colours.size() << " colours; wanted " << colour.lightness << ", " << colour.a << ", " << colour.b;
    }
}

TEST(NearestColour, PalettesOfTheMsx2Colours)
{
    std::mt19937 random(5);
    for (const std::size_t entries : {1, 2, 15, 16, 17, 100}) {
        for (int palette = 0; palette < 10; ++palette) {
            std::vector<std::size_t> codes(MSX2_COLOURS);
            std::iota(codes.begin(), codes.end(), std::size_t{0});
            std::shuffle(codes.begin(), codes.end(), random);
            std::vector<FloatLab> colours;
            for (std::size_t entry = 0; entry < entries; ++entry) {
                colours.push_back(msx2Colours()[codes[entry]].lab);
            }
            expectTheSameAsTryingAll(colours, random);
        }
    }
}

TEST(NearestColour, TheScreen8Colours)
{
    std::vector<Lab> colours;
    for (int byte = 0; byte < 256; ++byte) {
        const FloatColour light = lightOf(sc8Colour(static_cast<std::uint8_t>(byte), Machine::Msx2));
        colours.push_back(labOfLinear(light.red, light.green, light.blue));
    }
    std::mt19937 random(8);
    expectTheSameAsTryingAll(colours, random);
}

// A few distinct colours, each at many indexes in a shuffled order: every wanted colour ties.
template <typename AnyLab>
void expectTiesToTheFirstIndex(std::size_t size, std::size_t distinct, std::mt19937& random)
{
    std::uniform_real_distribution<double> lightness(0, 100);
    std::uniform_real_distribution<double> chroma(-100, 100);
    using Scalar = decltype(AnyLab::lightness);
    std::vector<AnyLab> kinds;
    for (std::size_t k = 0; k < distinct; ++k) {
        kinds.push_back({static_cast<Scalar>(lightness(random)), static_cast<Scalar>(chroma(random)),
                         static_cast<Scalar>(chroma(random))});
    }
    kinds.push_back({kinds[0].lightness, -kinds[0].a, kinds[0].b});  // a mirror image: ties on the axis
    std::vector<AnyLab> colours;
    for (std::size_t c = 0; c < size; ++c) {
        colours.push_back(kinds[random() % kinds.size()]);
    }
    expectTheSameAsTryingAll(colours, random);
    std::vector<AnyLab> onTheAxis;
    for (int n = 0; n < 100; ++n) {
        onTheAxis.push_back({kinds[0].lightness, 0, static_cast<Scalar>(chroma(random))});
    }
    const NearestColour<AnyLab> lookup(colours);
    for (const AnyLab& colour : onTheAxis) {
        ASSERT_EQ(lookup.nearest(colour), nearestByTryingAll(colours, colour)) << colour.b;
    }
}

// Colours as far from a wanted one in different directions, of different L*, among others far
// away, in a shuffled order; their coordinates are whole numbers, so the distances are equal to
// the last bit.
template <typename AnyLab>
void expectEqualDistancesToTheFirstIndex(std::size_t size, std::mt19937& random)
{
    using Scalar = decltype(AnyLab::lightness);
    const AnyLab centre{50, 10, -20};
    const int offsets[][3] = {{5, 0, 0}, {-5, 0, 0}, {0, 5, 0}, {3, 4, 0}, {0, -3, 4}, {4, 0, -3}, {-3, -4, 0}, {-4, 0, 3}};
    std::vector<AnyLab> colours;
    for (const auto& offset : offsets) {
        colours.push_back({centre.lightness + static_cast<Scalar>(offset[0]), centre.a + static_cast<Scalar>(offset[1]),
                           centre.b + static_cast<Scalar>(offset[2])});
    }
    while (colours.size() < size) {
        colours.push_back({static_cast<Scalar>(random() % 101), 120, 120});
    }
    std::shuffle(colours.begin(), colours.end(), random);
    ASSERT_EQ(NearestColour<AnyLab>(colours).nearest(centre), nearestByTryingAll(colours, centre)) << size << " colours";
}

TEST(NearestColour, TiesGoToTheFirstIndex)
{
    std::mt19937 random(12);
    for (int set = 0; set < 20; ++set) {
        expectTiesToTheFirstIndex<FloatLab>(15, 4, random);
        expectTiesToTheFirstIndex<Lab>(256, 20, random);
        expectTiesToTheFirstIndex<Lab>(256, 3, random);
        expectEqualDistancesToTheFirstIndex<FloatLab>(15, random);
        expectEqualDistancesToTheFirstIndex<Lab>(256, random);
    }
}

}  // namespace
