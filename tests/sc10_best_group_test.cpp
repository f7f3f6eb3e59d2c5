// The SCREEN 10 and 11 group against the plain search it must equal: every (J, K) pair, and for
// each pixel the better of its best even Y and its nearest palette colour. The answer is judged by
// its bytes as the previewer decodes them.
#include "encode/search/sc10_best_group.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

struct Case {
    GroupColours targets;
    PictureColours palette;
};

std::int64_t bruteForceError(GroupCost cost, const Case& test)
{
    std::array<std::int64_t, YJK_GROUP_PIXELS> nearest{};
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        nearest[i] = std::numeric_limits<std::int64_t>::max();
        for (const Colour colour : test.palette) {
            nearest[i] = std::min(nearest[i], pixelCost(cost, colour, test.targets[i]));
        }
    }
    std::int64_t best = std::numeric_limits<std::int64_t>::max();
    for (int j = -32; j <= 31; ++j) {
        for (int k = -32; k <= 31; ++k) {
            std::int64_t sum = 0;
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS && sum < best; ++i) {
                std::int64_t pixel = nearest[i];
                for (int y = 0; y < 32; y += YAE_Y_STEP) {
                    pixel = std::min(pixel, pixelCost(cost, yjkColour(y, j, k), test.targets[i]));
                }
                sum += pixel;
            }
            best = std::min(best, sum);
        }
    }
    return best;
}

// The error of the choice's bytes, decoded with colour 0 black and the picture's colours after it.
std::int64_t decodedError(GroupCost cost, const Sc10Choice& choice, const Case& test)
{
    PaletteColours palette{};
    std::copy(test.palette.begin(), test.palette.end(), palette.begin() + 1);
    const GroupColours shown = sc10GroupColours(packSc10Group(choice.group), palette);
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        sum += pixelCost(cost, shown[i], test.targets[i]);
    }
    return sum;
}

// Random colours and palettes; colours near palette colours; groups across an edge between two
// colours, one of them in the palette, at each place in the group; flat palette colours.
std::vector<Case> cases()
{
    std::mt19937 random(1011);
    const auto level = [&] { return static_cast<std::uint8_t>(random() % 8); };
    const auto sample = [&](int around, int spread) {
        return static_cast<std::uint8_t>(std::clamp(around + static_cast<int>(random() % (2 * spread + 1)) - spread, 0, 255));
    };
    std::vector<Case> all;
    for (int n = 0; n < 240; ++n) {
        Case test;
        for (Colour& colour : test.palette) {
            colour = paletteColour({level(), level(), level()}, Machine::Msx2Plus);
        }
        const Colour edge = test.palette[random() % test.palette.size()];
        const Colour other{sample(128, 128), sample(128, 128), sample(128, 128)};
        const std::size_t split = random() % YJK_GROUP_PIXELS;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            const Colour near = test.palette[random() % test.palette.size()];
            switch (n % 4) {
            case 0: test.targets[i] = {sample(128, 128), sample(128, 128), sample(128, 128)}; break;
            case 1: test.targets[i] = {sample(near.red, 12), sample(near.green, 12), sample(near.blue, 12)}; break;
            case 2: test.targets[i] = i < split ? edge : other; break;
            default: test.targets[i] = edge; break;
            }
        }
        all.push_back(test);
    }
    return all;
}

std::string described(const Case& test)
{
    std::string text;
    for (const Colour colour : test.targets) {
        text += " (" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " + std::to_string(colour.blue) + ")";
    }
    return text;
}

// Under either cost, the palette's pixels judged by the same cost as the YJK ones.
class EveryCost : public testing::TestWithParam<GroupCost> {};

INSTANTIATE_TEST_SUITE_P(Costs, EveryCost, testing::Values(GroupCost::Samples, GroupCost::Eye),
                         [](const testing::TestParamInfo<GroupCost>& run) {
                             return run.param == GroupCost::Eye ? "Eye" : "Samples";
                         });

TEST_P(EveryCost, EqualsTheBruteForceOverEveryChromaAndPaletteChoice)
{
    const GroupCost cost = GetParam();
    for (const Case& test : cases()) {
        SCOPED_TRACE(described(test));
        const FoundGroup alone =
            *searchGroup(test.targets, YAE_Y_STEP, std::numeric_limits<std::int64_t>::max(), SearchReach::Exact, cost);
        const Sc10Choice choice = bestSc10Group(test.targets, test.palette, alone, SearchReach::Exact, PaletteSets::All, cost);
        ASSERT_EQ(choice.error, bruteForceError(cost, test));
        ASSERT_EQ(decodedError(cost, choice, test), choice.error);
    }
}

// The diffusion's quicker form: the error it reports is the one its bytes show, and never more
// than YJK alone.
TEST_P(EveryCost, TheQuickFormIsWhatItsBytesShowAndNoWorseThanYjkAlone)
{
    const GroupCost cost = GetParam();
    for (const Case& test : cases()) {
        SCOPED_TRACE(described(test));
        const FoundGroup alone =
            *searchGroup(test.targets, YAE_Y_STEP, std::numeric_limits<std::int64_t>::max(), SearchReach::Local, cost);
        const Sc10Choice choice = bestSc10Group(test.targets, test.palette, alone, SearchReach::Local, PaletteSets::Better, cost);
        ASSERT_LE(choice.error, alone.error);
        ASSERT_EQ(decodedError(cost, choice, test), choice.error);
    }
}

}  // namespace
