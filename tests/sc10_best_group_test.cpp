// The SCREEN 10 and 11 group against the plain search it must equal: every (J, K) pair, and for
// each pixel the better of its best even Y and its nearest palette colour. The answer is judged by
// its bytes as the previewer decodes them.
#include "encode/search/sc10_best_group.h"

#include "perception/colour_space.h"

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

int bruteForceError(const Case& test)
{
    std::array<int, YJK_GROUP_PIXELS> nearest{};
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        nearest[i] = std::numeric_limits<int>::max();
        for (const Colour colour : test.palette) {
            nearest[i] = std::min(nearest[i], squaredError(colour, test.targets[i]));
        }
    }
    int best = std::numeric_limits<int>::max();
    for (int j = -32; j <= 31; ++j) {
        for (int k = -32; k <= 31; ++k) {
            int sum = 0;
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS && sum < best; ++i) {
                int pixel = nearest[i];
                for (int y = 0; y < 32; y += YAE_Y_STEP) {
                    pixel = std::min(pixel, squaredError(yjkColour(y, j, k), test.targets[i]));
                }
                sum += pixel;
            }
            best = std::min(best, sum);
        }
    }
    return best;
}

// The error of the choice's bytes, decoded with colour 0 black and the picture's colours after it.
int decodedError(const Sc10Choice& choice, const Case& test)
{
    PaletteColours palette{};
    std::copy(test.palette.begin(), test.palette.end(), palette.begin() + 1);
    const GroupColours shown = sc10GroupColours(packSc10Group(choice.group), palette);
    int sum = 0;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        sum += squaredError(shown[i], test.targets[i]);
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

TEST(BestSc10Group, EqualsTheBruteForceOverEveryChromaAndPaletteChoice)
{
    for (const Case& test : cases()) {
        SCOPED_TRACE(described(test));
        const FoundGroup alone = *searchGroup(test.targets, YAE_Y_STEP, std::numeric_limits<int>::max(), SearchReach::Exact);
        const Sc10Choice choice = bestSc10Group(test.targets, test.palette, alone, SearchReach::Exact, PaletteSets::All);
        ASSERT_EQ(choice.error, bruteForceError(test));
        ASSERT_EQ(decodedError(choice, test), choice.error);
    }
}

// The diffusion's quicker form: the error it reports is the one its bytes show, and never more
// than YJK alone.
TEST(BestSc10Group, TheQuickFormIsWhatItsBytesShowAndNoWorseThanYjkAlone)
{
    for (const Case& test : cases()) {
        SCOPED_TRACE(described(test));
        const FoundGroup alone = *searchGroup(test.targets, YAE_Y_STEP, std::numeric_limits<int>::max(), SearchReach::Local);
        const Sc10Choice choice = bestSc10Group(test.targets, test.palette, alone, SearchReach::Local, PaletteSets::Better);
        ASSERT_LE(choice.error, alone.error);
        ASSERT_EQ(decodedError(choice, test), choice.error);
    }
}

}  // namespace
