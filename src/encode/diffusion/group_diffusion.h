// Error diffusion over groups of four pixels that share their chroma, line by line: /Q8
// (encode/line/sc12_group_diffusion.h) and SCREEN 10 and 11 (encode/screen/sc10_palette_groups.h).
//
// Lines are scanned serpentine, group by group: lines of parity 0 left to right, of parity 1
// right to left. For each group:
//   target of each pixel = its average + the error carried to it, per channel, limited to 0..255
//     (every pixel can show the whole cube, so the limit only keeps error that no colour can pay
//     back from growing), then rounded for the group's encoder;
//   error of each pixel = 9/10 of (target - its shown colour), passed on in sixteenths: 2 to the
//     next group of the line, spread evenly over its pixels (the pixel's own neighbours along the
//     line are in its group, which shares one chroma), and 3, 8 and 3 to the pixels behind, under
//     and ahead on the next line, shared out by ErrorShares where a neighbour is off the screen.
// A last group padded beyond outWidth neither receives error nor passes any on, nor does a
// transparent pixel (TransparentOfLines).
// The error is carried in 8-bit samples: carried in linear light it measured worse on photos
// (blurred CIEDE2000 1.07 against 0.95 for /Q8), as did Floyd-Steinberg's weights (1.05) and
// passing on all of the error (0.96, and 0.3 dB less PSNR).
#pragma once

#include "core/sc12_group.h"
#include "encode/diffusion/carried_error.h"
#include "core/output_line.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

namespace kavrilo {

// averagesAt(x0) -> GroupColours: the averages of the group at x0, padded as the encoder wants;
// encode(x0, roundedTargets) -> GroupColours: stores the group chosen for the targets and returns
// the colours it shows. Reads the current row of the carry (row 1 - place.parity), adds to both
// and clears the current row at the end.
template <typename AveragesAt, typename Encode>
void diffuseGroupLine(LinePlace place, std::uint16_t outWidth, CarriedError& carry, const AveragesAt& averagesAt,
                      const Encode& encode, const TransparentOfLines& transparent = {})
{
    constexpr float DIFFUSED_PART = 0.9f;
    constexpr float TO_NEXT_GROUP = 2;
    const auto limitedTarget = [](std::uint8_t sample, float carried) { return std::clamp(sample + carried, 0.f, 255.f); };
    const auto rounded = [](float target) { return static_cast<std::uint8_t>(std::lround(target)); };
    CarriedErrorRow& current = carry.rows[1 - place.parity];
    CarriedErrorRow& next = carry.rows[place.parity];
    const bool leftToRight = place.parity == 0;
    const int ahead = leftToRight ? 1 : -1;
    const int groups = (outWidth + YJK_GROUP_PIXELS - 1) / YJK_GROUP_PIXELS;
    for (int step = 0; step < groups; ++step) {
        const int x0 = (leftToRight ? step : groups - 1 - step) * static_cast<int>(YJK_GROUP_PIXELS);
        const GroupColours averages = averagesAt(static_cast<std::uint16_t>(x0));
        std::array<FloatColour, YJK_GROUP_PIXELS> targets;
        GroupColours roundedTargets;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            const FloatColour& carried = current[x0 + i];
            targets[i] = {limitedTarget(averages[i].red, carried.red), limitedTarget(averages[i].green, carried.green),
                          limitedTarget(averages[i].blue, carried.blue)};
            roundedTargets[i] = {rounded(targets[i].red), rounded(targets[i].green), rounded(targets[i].blue)};
        }
        const GroupColours shown = encode(static_cast<std::uint16_t>(x0), roundedTargets);

        // The next group of the line, spread over its pixels (only the last group on the right
        // may be short of four).
        const int nextX0 = x0 + ahead * static_cast<int>(YJK_GROUP_PIXELS);
        const int nextGroupPixels = step + 1 < groups ? std::min(static_cast<int>(YJK_GROUP_PIXELS), outWidth - nextX0) : 0;
        for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
            const int x = x0 + static_cast<int>(i);
            if (x >= outWidth || (!transparent.line.empty() && transparent.line[static_cast<std::size_t>(x)] != 0)) {
                continue;  // padding, never part of the picture, passes nothing on; nor does a transparent pixel
            }
            const FloatColour error{DIFFUSED_PART * (targets[i].red - shown[i].red),
                                    DIFFUSED_PART * (targets[i].green - shown[i].green),
                                    DIFFUSED_PART * (targets[i].blue - shown[i].blue)};
            ErrorShares shares(outWidth);
            for (int n = 0; n < nextGroupPixels; ++n) {
                shares.add(current, nextX0 + n, TO_NEXT_GROUP / static_cast<float>(nextGroupPixels), transparent.line);
            }
            shares.addNextLine(next, place.last, x, ahead, {3, 8, 3}, transparent.next);
            shares.spread(error);
        }
    }
    current.fill(FloatColour{});
}

}  // namespace kavrilo
