// Where the picture's part of the screen sits: the encoders draw it at the top left, and
// --position center then moves the encoded screen as a whole, so the picture is exactly the one
// drawn at the left, and the screen around it is colour 0 (black in SCREEN 8 and 12). The move is
// by whole runs of 8 pixels across, and by whole characters down in SCREEN 2 and 4, so that no run
// of SCREEN 2 and 4 nor group of four of the YJK screens straddles the border.
#pragma once

#include "app/settings.h"
#include "core/screen_layout.h"
#include "resample/scale_plan.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

struct Placement {
    std::uint16_t left = 0;  // pixels
    std::uint16_t top = 0;   // lines

    bool isTopLeft() const { return left == 0 && top == 0; }
};

Placement placementOf(const Settings& settings, const ScalePlan& plan);

// The lines of the file's body once placed: the picture's lines below its top border.
constexpr std::uint16_t placedLines(const Placement& placement, const ScalePlan& plan)
{
    return static_cast<std::uint16_t>(placement.top + plan.outLines);
}

// The body of a screen whose picture (outWidth x outLines at the top left) is moved to its place;
// body runs from address 0 to endAddressOf(screen, outLines) and becomes one that runs to
// endAddressOf(screen, placedLines).
std::vector<std::uint8_t> placeOnScreen(Screen screen, const std::vector<std::uint8_t>& body, const ScalePlan& plan,
                                        const Placement& placement);

}  // namespace kavrilo
