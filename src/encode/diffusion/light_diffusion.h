// Error diffusion in linear light toward a set of colours as the machine shows them, line by line:
// /Q7 toward the 256 SCREEN 8 colours (encode/line/sc8_machine_diffusion.h), SCREEN 5 toward the 15
// colours of its palette (encode/screen/sc5_screen.h).
//
// Lines are scanned serpentine: lines of parity 0 left to right, of parity 1 right to left.
// For each pixel:
//   target = the light of its average (sRGB decoded: linearLight) + the error carried to it, per
//     channel, limited to -0.5 .. 1.5, so that error that no colour can pay back stops growing;
//   its colour = colours.nearest(the target limited to -0.03 .. 1): a target below 0 in a
//     channel is a debt of light shown there before (the teal that flat navy's nearest colours
//     take on the way), and a lookup that saw it limited to 0 would never pay it back, so the
//     debt would stay at its limit and the area turn grey-teal. /Q7's CIELAB reads it (the
//     straight part of its curve goes on below black); SCREEN 5's limits it to 0, as its
//     palette holds such an area's colours;
//   error = strength x (target - the light of that colour), passed on with Floyd-Steinberg's
//     weights, 7 to the next pixel of the line and 3, 5, 1 to the pixels behind, under and ahead
//     on the next line, shared out by ErrorShares where a neighbour is off the screen.
// Without diffusion every pixel is the colour nearest to its own average.
#pragma once

#include "encode/diffusion/carried_error.h"
#include "core/output_line.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace kavrilo {

struct LightDiffusion {
    float strength = 1;   // the part of the error passed on
    bool diffuse = true;  // false: nothing is passed on
};


// Colours: nearest(const FloatColour& light) -> index, light(index) -> const FloatColour&.
// averages: the light of each pixel's average. Writes chosen[x] for every pixel; reads the
// current row of the carry (row 1 - place.parity), adds to both and clears the current row at
// the end.
template <typename Colours>
void diffuseLineInLight(std::span<const FloatColour> averages, LinePlace place, CarriedError& carry,
                        const LightDiffusion& how, const Colours& colours, std::span<std::uint8_t> chosen,
                        const TransparentOfLines& transparent = {})
{
    constexpr float TARGET_MARGIN = 0.5f;
    // How far below 0 the lookup sees a debt: enough for navy's (0.03 of light in green pays
    // back within a few pixels), little enough that the deep debts of a photo's edges do not pull
    // its picks (unlimited, the photos lose 0.14 of blurred CIEDE2000).
    constexpr float LOOKUP_LOW = -0.03f;
    const auto limitedTarget = [](float light, float carried) {
        return std::clamp(light + carried, -TARGET_MARGIN, 1 + TARGET_MARGIN);
    };
    CarriedErrorRow& current = carry.rows[1 - place.parity];
    CarriedErrorRow& next = carry.rows[place.parity];
    const int width = static_cast<int>(averages.size());
    const bool leftToRight = place.parity == 0;
    const int ahead = leftToRight ? 1 : -1;
    for (int step = 0; step < width; ++step) {
        const int x = leftToRight ? step : width - 1 - step;
        if (!transparent.line.empty() && transparent.line[static_cast<std::size_t>(x)] != 0) {
            chosen[static_cast<std::size_t>(x)] = TRANSPARENT_CHOICE;
            continue;
        }
        const FloatColour& average = averages[static_cast<std::size_t>(x)];
        const FloatColour& carried = current[static_cast<std::size_t>(x)];
        const FloatColour target{limitedTarget(average.red, carried.red), limitedTarget(average.green, carried.green),
                                 limitedTarget(average.blue, carried.blue)};
        const auto colour = colours.nearest(FloatColour{std::clamp(target.red, LOOKUP_LOW, 1.f),
                                                        std::clamp(target.green, LOOKUP_LOW, 1.f),
                                                        std::clamp(target.blue, LOOKUP_LOW, 1.f)});
        chosen[static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
        if (!how.diffuse) {
            continue;
        }
        const FloatColour& shown = colours.light(colour);
        const FloatColour error{how.strength * (target.red - shown.red), how.strength * (target.green - shown.green),
                                how.strength * (target.blue - shown.blue)};
        if (step == 0 || step == width - 1 || place.last || !transparent.line.empty()) {
            ErrorShares shares(static_cast<std::uint16_t>(width));
            shares.add(current, x + ahead, 7, transparent.line);
            shares.addNextLine(next, place.last, x, ahead, {3, 5, 1}, transparent.next);
            shares.spread(error);
            continue;
        }
        // Every neighbour on the screen: the shares of ErrorShares, in sixteenths, without its
        // divisions (each weight / 16 is exact, so the sums are the same to the last bit).
        const auto add = [&](FloatColour& cell, float part) {
            cell.red += error.red * part;
            cell.green += error.green * part;
            cell.blue += error.blue * part;
        };
        add(current[static_cast<std::size_t>(x + ahead)], 7.f / 16);
        add(next[static_cast<std::size_t>(x - ahead)], 3.f / 16);
        add(next[static_cast<std::size_t>(x)], 5.f / 16);
        add(next[static_cast<std::size_t>(x + ahead)], 1.f / 16);
    }
    current.fill(FloatColour{});
}

// A whole picture diffused as a screen is: light and chosen hold its lines one after the
// other, `width` a line.
template <typename Colours>
void diffuseInLight(std::span<const FloatColour> light, std::size_t width, const Colours& colours, const LightDiffusion& how,
                    std::span<std::uint8_t> chosen)
{
    CarriedError carry;
    const std::size_t lines = light.size() / width;
    for (std::size_t y = 0; y < lines; ++y) {
        const LinePlace place{static_cast<std::uint8_t>(y & 1), y + 1 == lines};
        diffuseLineInLight(light.subspan(y * width, width), place, carry, how, colours, chosen.subspan(y * width, width));
    }
}

}  // namespace kavrilo
