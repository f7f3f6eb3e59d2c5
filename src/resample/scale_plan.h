// ScalePlan: how the picture is laid onto the 256 x 212 screen (256 x 192 in SCREEN 2 and 4, 512 x
// 212 in SCREEN 6 and 7: the fitting's width and lines), fixed once per run. The aspect is that of
// a 256-wide pixel of a 212-line screen: a screen twice as wide has pixels half as wide on the same
// glass, and one of twice the lines (two fields) pixels half as tall.
//   /M1 one source pixel to one screen pixel, the top-left part that fits;
//   /M2 the whole picture stretched over the whole screen;
//   /M3 the whole picture with its proportions kept, corrected by aspectX : aspectY,
//       filling the width or the height, whichever the picture reaches first.
#pragma once

#include "core/screen_geometry.h"
#include "picture/picture.h"

#include <cstdint>

namespace kavrilo {

// The fitting that the command line chose.
struct Fitting {
    std::uint8_t mode = 1;     // 1, 2 or 3
    std::uint8_t aspectX = 5;  // 1..9
    std::uint8_t aspectY = 4;  // 1..9
    std::uint16_t lines = SCREEN_LINES;  // of the screen written
    std::uint16_t width = LINE_BYTES;    // pixels a line of the screen written, LINE_BYTES or twice
    std::uint8_t fields = 1;  // 2 for 424 lines interlaced, each line half as tall on the glass
};

struct ScalePlan {
    std::uint32_t srcStepX = 1;
    std::uint32_t dstStepX = 1;
    std::uint32_t srcStepY = 1;
    std::uint32_t dstStepY = 1;
    std::uint32_t usedWidth = 0;  // pixels at the start of each row whose bytes are read
    std::uint16_t outWidth = 0;   // 1..the fitting's width
    std::uint16_t outLines = 0;   // 1..the fitting's lines
    std::uint32_t readBytes = 0;  // bytes read of each row, in the picture's row form
};

ScalePlan planScaling(const Fitting& fitting, const Picture& picture);

}  // namespace kavrilo
