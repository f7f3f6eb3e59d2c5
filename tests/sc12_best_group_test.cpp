// /Q9's group search against the plain search it must equal: every (J, K) pair and, for each
// pixel, every Y, through the machine's decode. The search's answer is judged by its bytes as the
// previewer decodes them, so a wrong Y, J or K stored shows as well as a wrong optimum. The same
// for the search as SCREEN 10 and 11 use it: fewer pixels, even Y only, and a bound.
#include "encode/search/sc12_best_group.h"

#include "encode/line/sc12_best_line.h"
#include "perception/colour_space.h"
#include "support/encoder_fixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

constexpr std::int64_t NO_BOUND = std::numeric_limits<std::int64_t>::max();
constexpr std::array<GroupCost, 2> COSTS = {GroupCost::Samples, GroupCost::Eye};

// The error of a (J, K) pair with each pixel's best Y of the multiples of yStep; stops once it
// reaches stopAt.
std::int64_t pairError(GroupCost cost, std::span<const Colour> targets, int j, int k, std::int64_t stopAt, int yStep = 1)
{
    // Every colour of every pair, worked out once.
    static const std::vector<std::array<Colour, 32>> colours = [] {
        std::vector<std::array<Colour, 32>> all(64 * 64);
        for (int pair = 0; pair < 64 * 64; ++pair) {
            for (int y = 0; y < 32; ++y) {
                all[pair][y] = yjkColour(y, pair / 64 - 32, pair % 64 - 32);
            }
        }
        return all;
    }();
    const std::array<Colour, 32>& shown = colours[(j + 32) * 64 + k + 32];
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < targets.size() && sum < stopAt; ++i) {
        std::int64_t least = NO_BOUND;
        for (int y = 0; y < 32; y += yStep) {
            least = std::min(least, pixelCost(cost, shown[y], targets[i]));
        }
        sum += least;
    }
    return sum;
}

std::int64_t bruteForceLeastError(GroupCost cost, std::span<const Colour> targets, int yStep = 1)
{
    std::int64_t best = NO_BOUND;
    for (int j = -32; j <= 31; ++j) {
        for (int k = -32; k <= 31; ++k) {
            best = std::min(best, pairError(cost, targets, j, k, best, yStep));
        }
    }
    return best;
}

// The error of the group as its four bytes show.
std::int64_t shownError(GroupCost cost, const Sc12Group& group, const GroupColours& targets)
{
    const std::array<Colour, YJK_GROUP_PIXELS> shown = sc12GroupColours(packSc12Group(group));
    std::int64_t sum = 0;
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        sum += pixelCost(cost, shown[i], targets[i]);
    }
    return sum;
}

std::string described(const GroupColours& targets)
{
    std::string text;
    for (const Colour colour : targets) {
        text += " (" + std::to_string(colour.red) + ", " + std::to_string(colour.green) + ", " +
                std::to_string(colour.blue) + ")";
    }
    return text;
}

struct GroupSet {
    std::string name;
    std::vector<GroupColours> groups;
};

// Random colours; colours near one another, as in photos; each channel one of the values where
// levels are limited or change, in random combinations (the corners, edges and faces of the
// cube); flat greys of every level; flat primaries and secondaries, light and dark.
std::vector<GroupSet> groupSets()
{
    std::mt19937 random(16);
    const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto sample = [](int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); };
    constexpr int PER_RANDOM_SET = 250;

    GroupSet any{"any colours", {}};
    GroupSet near{"near colours", {}};
    GroupSet extremes{"extreme values", {}};
    for (int n = 0; n < PER_RANDOM_SET; ++n) {
        GroupColours group;
        for (Colour& colour : group) {
            colour = {sample(uniform(0, 255)), sample(uniform(0, 255)), sample(uniform(0, 255))};
        }
        any.groups.push_back(group);

        const int red = uniform(0, 255);
        const int green = uniform(0, 255);
        const int blue = uniform(0, 255);
        const int spread = uniform(0, 40);
        for (Colour& colour : group) {
            colour = {sample(red + uniform(-spread, spread)), sample(green + uniform(-spread, spread)),
                      sample(blue + uniform(-spread, spread))};
        }
        near.groups.push_back(group);

        constexpr std::array<int, 8> EDGES = {0, 1, 8, 127, 128, 247, 254, 255};
        for (Colour& colour : group) {
            colour = {sample(EDGES[uniform(0, 7)]), sample(EDGES[uniform(0, 7)]), sample(EDGES[uniform(0, 7)])};
        }
        extremes.groups.push_back(group);
    }
    GroupSet greys{"flat greys", {}};
    for (int level = 0; level < 256; ++level) {
        GroupColours group;
        group.fill({sample(level), sample(level), sample(level)});
        greys.groups.push_back(group);
    }
    GroupSet flat{"flat saturated colours", {}};
    for (int level = 0; level < 256; level += 15) {
        for (int corner = 0; corner < 8; ++corner) {
            GroupColours group;
            group.fill({sample((corner & 1) != 0 ? level : 0), sample((corner & 2) != 0 ? level : 0),
                        sample((corner & 4) != 0 ? level : 255 - level)});
            flat.groups.push_back(group);
        }
    }
    return {any, near, extremes, greys, flat};
}

// Under either cost: the bounds of the eye's are other bounds, and must hold as these do.
class EveryCost : public testing::TestWithParam<GroupCost> {};

INSTANTIATE_TEST_SUITE_P(Costs, EveryCost, testing::ValuesIn(COSTS), [](const testing::TestParamInfo<GroupCost>& run) {
    return run.param == GroupCost::Eye ? "Eye" : "Samples";
});

TEST_P(EveryCost, BestGroupEqualsTheBruteForceOnEveryKindOfGroup)
{
    for (const GroupSet& set : groupSets()) {
        SCOPED_TRACE(set.name);
        for (const GroupColours& targets : set.groups) {
            ASSERT_EQ(shownError(GetParam(), bestGroup(targets, GetParam()), targets),
                      bruteForceLeastError(GetParam(), targets))
                << described(targets);
        }
    }
}

// The end of the descent: none of the eight neighbouring pairs, each pixel with its best Y, does
// better than the pair found, and its Ys are the best for that pair.
TEST_P(EveryCost, LocallyBestGroupHasNoBetterNeighbouringPair)
{
    const GroupCost cost = GetParam();
    for (const GroupSet& set : groupSets()) {
        SCOPED_TRACE(set.name);
        for (const GroupColours& targets : set.groups) {
            const Sc12Group group = locallyBestGroup(targets, cost);
            const std::int64_t error = shownError(cost, group, targets);
            ASSERT_EQ(error, pairError(cost, targets, group.j, group.k, NO_BOUND)) << described(targets);
            for (int j = std::max(-32, group.j - 1); j <= std::min(31, group.j + 1); ++j) {
                for (int k = std::max(-32, group.k - 1); k <= std::min(31, group.k + 1); ++k) {
                    ASSERT_GE(pairError(cost, targets, j, k, NO_BOUND), error)
                        << described(targets) << " at J " << j << ", K " << k;
                }
            }
        }
    }
}

// Every fifth group of each kind, for each count of pixels and each Y step: the optimum, its Ys
// multiples of the step, and nothing found below a bound at the optimum.
TEST_P(EveryCost, SearchGroupEqualsTheBruteForceForFewerPixelsEvenYAndABound)
{
    const GroupCost cost = GetParam();
    for (const GroupSet& set : groupSets()) {
        SCOPED_TRACE(set.name);
        for (std::size_t n = 0; n < set.groups.size(); n += 5) {
            const GroupColours& group = set.groups[n];
            for (std::size_t count = 1; count <= YJK_GROUP_PIXELS; ++count) {
                for (const int yStep : {1, 2}) {
                    SCOPED_TRACE(testing::Message() << described(group) << ", " << count << " pixels, Y step " << yStep);
                    const std::span<const Colour> targets = std::span(group).first(count);
                    const std::int64_t optimum = bruteForceLeastError(cost, targets, yStep);
                    const std::optional<FoundGroup> found = searchGroup(targets, yStep, NO_BOUND, SearchReach::Exact, cost);
                    ASSERT_TRUE(found);
                    ASSERT_EQ(found->error, optimum);
                    std::int64_t shown = 0;
                    for (std::size_t i = 0; i < count; ++i) {
                        ASSERT_EQ(found->group.y[i] % yStep, 0);
                        shown += pixelCost(cost, yjkColour(found->group.y[i], found->group.j, found->group.k), targets[i]);
                    }
                    ASSERT_EQ(shown, optimum);
                    ASSERT_FALSE(searchGroup(targets, yStep, optimum, SearchReach::Exact, cost));
                    const std::optional<FoundGroup> belowBound =
                        searchGroup(targets, yStep, optimum + 1, SearchReach::Exact, cost);
                    ASSERT_TRUE(belowBound);
                    ASSERT_EQ(belowBound->error, optimum);
                }
            }
        }
    }
}

// Flat greys of every level, as /Q9 (every Y) and SCREEN 10 and 11 (even Y) show them: neutral to
// the eye, a mean C* of at most 2. Under the squared samples the blue of 5Y / 4 tints them by
// 2.4 and 3.2 (grey 34 as (32, 32, 41), C* 6.5).
TEST(BestGroup, FlatGreysStayGreyUnderTheEyesCost)
{
    for (const int yStep : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "Y step " << yStep);
        std::vector<Colour> shown;
        for (int level = 0; level < 256; ++level) {
            GroupColours targets;
            const auto sample = static_cast<std::uint8_t>(level);
            targets.fill({sample, sample, sample});
            const FoundGroup found = *searchGroup(targets, yStep, NO_BOUND, SearchReach::Exact, GroupCost::Eye);
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                shown.push_back(yjkColour(found.group.y[i], found.group.j, found.group.k));
            }
        }
        EXPECT_LE(meanChroma(shown), 2.0);
    }
}

// /Q9's lines are searched under the eye's cost: flat greys at mean C* 1.5 (2.4 under the squared
// samples).
TEST(EncodeSc12BestLines, FlatGreysStayGrey)
{
    const ScreenAverages greys = flatGreyGroups();
    WorkerPool pool(2);
    std::vector<std::uint8_t> body(std::size_t{greys.lines()} * LINE_BYTES);
    encodeSc12BestLines(greys, pool, body);
    std::vector<Colour> shown;
    for (std::size_t g = 0; g < body.size(); g += YJK_GROUP_PIXELS) {
        const GroupColours group = sc12GroupColours(std::span(body).subspan(g).first<YJK_GROUP_PIXELS>());
        shown.insert(shown.end(), group.begin(), group.end());
    }
    EXPECT_LE(meanChroma(shown), 2.0);
}

// The eye's cost, SCALE to one squared level: each channel's squared difference weighed by its
// CHANNEL_WEIGHTS, and the difference's squared part off the grey axis by NEUTRAL_TINT_WEIGHT on a
// grey target, less on a near-grey one (101, 101, 98 lies sqrt 6 from the axis) and not at all on
// a coloured one. Steps along the grey axis, along one channel and across the axis.
TEST(EyeCost, WeighsEachChannelAndATintByHowNeutralTheTargetIs)
{
    struct Case {
        Colour target;
        std::array<int, 3> step;
        double tintWeight;
    };
    const double nearGrey = NEUTRAL_TINT_WEIGHT * (1 - std::sqrt(6.0) / TINTED_DISTANCE);
    const Case cases[] = {
        {{34, 34, 34}, {3, 3, 3}, NEUTRAL_TINT_WEIGHT},   {{34, 34, 34}, {0, 0, 7}, NEUTRAL_TINT_WEIGHT},
        {{230, 230, 230}, {2, -2, 0}, NEUTRAL_TINT_WEIGHT}, {{230, 230, 230}, {-1, -1, 2}, NEUTRAL_TINT_WEIGHT},
        {{101, 101, 98}, {2, -2, 0}, nearGrey},           {{101, 101, 98}, {0, 0, -5}, nearGrey},
        {{200, 40, 30}, {0, 0, 7}, 0},                    {{20, 60, 200}, {2, -2, 0}, 0},
        {{110, 100, 100}, {3, 3, 3}, 0},
    };
    for (const Case& test : cases) {
        const Colour shown{static_cast<std::uint8_t>(test.target.red + test.step[0]),
                           static_cast<std::uint8_t>(test.target.green + test.step[1]),
                           static_cast<std::uint8_t>(test.target.blue + test.step[2])};
        const double mean = (test.step[0] + test.step[1] + test.step[2]) / 3.0;
        double expected = 0;
        for (std::size_t c = 0; c < 3; ++c) {
            expected += CHANNEL_WEIGHTS[c] * test.step[c] * test.step[c] +
                        test.tintWeight * (test.step[c] - mean) * (test.step[c] - mean);
        }
        EXPECT_NEAR(static_cast<double>(EyeCost(test.target)(shown)) / EyeCost::SCALE, expected, 1e-3 * expected)
            << int{test.target.red} << ", " << int{test.target.green} << ", " << int{test.target.blue} << " + "
            << test.step[0] << ", " << test.step[1] << ", " << test.step[2];
    }
}

TEST(EncodeSc12BestGroup, WritesWholeGroupsPaddedWithBlack)
{
    const std::array<Colour, 7> colours = {Colour{250, 20, 30}, {240, 30, 20}, {10, 200, 40}, {90, 90, 90},
                                           {0, 0, 255},         {255, 255, 0}, {128, 64, 32}};
    OutputLine line;
    line.fill(0xA5);
    encodeSc12BestGroup(colours, line);

    const GroupColours first = {colours[0], colours[1], colours[2], colours[3]};
    const GroupColours padded = {colours[4], colours[5], colours[6], Colour{}};
    const Sc12GroupBytes expectedFirst = packSc12Group(bestGroup(first, GroupCost::Eye));
    const Sc12GroupBytes expectedPadded = packSc12Group(bestGroup(padded, GroupCost::Eye));
    for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
        EXPECT_EQ(line[i], expectedFirst[i]) << i;
        EXPECT_EQ(line[4 + i], expectedPadded[i]) << 4 + i;
    }
    for (std::size_t x = 8; x < LINE_BYTES; ++x) {
        ASSERT_EQ(line[x], 0xA5) << "byte " << x << " behind the last group was written";
    }
}

// The groups of a whole screen searched at once give, on any number of threads, the lines that
// the line form writes one after another, zero behind the last group: noise, so that the groups
// take very different times, over a width that ends in a group padded with black.
TEST(EncodeSc12BestLines, WritesTheLinesOfTheLineFormOnAnyNumberOfThreads)
{
    std::mt19937 random(30);
    ScreenAverages averages(253, 9);
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (Colour& colour : averages.line(y)) {
            colour = Colour{static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                            static_cast<std::uint8_t>(random())};
        }
    }
    std::vector<std::uint8_t> lineByLine;
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        OutputLine line{};
        encodeSc12BestGroup(averages.line(y), line);
        lineByLine.insert(lineByLine.end(), line.begin(), line.end());
    }
    for (const unsigned threads : {1U, 2U, 3U, 8U}) {
        WorkerPool pool(threads);
        std::vector<std::uint8_t> body(lineByLine.size(), 0xA5);
        encodeSc12BestLines(averages, pool, body);
        EXPECT_EQ(body, lineByLine) << threads << " threads";
    }
}

}  // namespace
