#include "encode/sc12_group_diffusion.h"

#include "encode/sc12_best_group.h"
#include "encode/sc12_line.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kavrilo {

namespace {

constexpr float DIFFUSED_PART = 0.9f;
constexpr float TO_NEXT_GROUP = 2;

float limitedTarget(std::uint8_t sample, float carried)
{
    return std::clamp(sample + carried, 0.f, 255.f);
}

std::uint8_t rounded(float target)
{
    return static_cast<std::uint8_t>(std::lround(target));
}

}  // namespace

void encodeSc12GroupDiffusion(AccumulatorRow& cells, LinePlace place, std::uint16_t outWidth, OutputLine& line,
                              CarriedError& carry)
{
    CarriedErrorRow& current = carry.rows[1 - place.parity];
    CarriedErrorRow& next = carry.rows[place.parity];
    const bool leftToRight = place.parity == 0;
    const int ahead = leftToRight ? 1 : -1;
    const int groups = (outWidth + YJK_GROUP_PIXELS - 1) / YJK_GROUP_PIXELS;
    for (int step = 0; step < groups; ++step) {
        const int x0 = (leftToRight ? step : groups - 1 - step) * static_cast<int>(YJK_GROUP_PIXELS);
        const GroupColours averages = groupAverages(cells, static_cast<std::uint16_t>(x0), outWidth);
        std::array<FloatColour, YJK_GROUP_PIXELS> targets;
        GroupColours roundedTargets;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            const FloatColour& carried = current[x0 + i];
            targets[i] = {limitedTarget(averages[i].red, carried.red), limitedTarget(averages[i].green, carried.green),
                          limitedTarget(averages[i].blue, carried.blue)};
            roundedTargets[i] = {rounded(targets[i].red), rounded(targets[i].green), rounded(targets[i].blue)};
        }
        const Sc12Group group = locallyBestGroup(roundedTargets);
        storeGroup(group, line, static_cast<std::uint16_t>(x0));

        // The next group of the line, spread over its pixels (only the last group on the right
        // may be short of four).
        const int nextX0 = x0 + ahead * static_cast<int>(YJK_GROUP_PIXELS);
        const int nextGroupPixels = step + 1 < groups ? std::min(static_cast<int>(YJK_GROUP_PIXELS), outWidth - nextX0) : 0;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            const int x = x0 + static_cast<int>(i);
            if (x >= outWidth) {
                continue;  // padding, never part of the picture, passes nothing on
            }
            const Colour shown = yjkColour(group.y[i], group.j, group.k);
            const FloatColour error{DIFFUSED_PART * (targets[i].red - shown.red),
                                    DIFFUSED_PART * (targets[i].green - shown.green),
                                    DIFFUSED_PART * (targets[i].blue - shown.blue)};
            ErrorShares shares(outWidth);
            for (int n = 0; n < nextGroupPixels; ++n) {
                shares.add(current, nextX0 + n, TO_NEXT_GROUP / static_cast<float>(nextGroupPixels));
            }
            shares.addNextLine(next, place.last, x, ahead, {3, 8, 3});
            shares.spread(error);
        }
    }
    current.fill(FloatColour{});
}

}  // namespace kavrilo
