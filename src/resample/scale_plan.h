// ScalePlan: how the picture is laid onto the 256 x 212 screen, fixed once per run.
//   /M1 one source pixel to one screen pixel, the top-left part that fits;
//   /M2 the whole picture stretched over the whole screen;
//   /M3 the whole picture with its proportions kept, corrected by aspectX : aspectY,
//       filling the width or the height, whichever the picture reaches first.
#pragma once

#include "app/settings.h"
#include "bmp/bmp_image.h"

#include <cstdint>

struct ScalePlan {
    std::uint32_t srcStepX = 1;
    std::uint32_t dstStepX = 1;
    std::uint32_t srcStepY = 1;
    std::uint32_t dstStepY = 1;
    std::uint32_t usedWidth = 0;  // pixels at the start of each row whose bytes are read
    std::uint16_t outWidth = 0;   // 1..256
    std::uint16_t outLines = 0;   // 1..212
    std::uint32_t readBytes = 0;  // bytes read of each stored row
};

// Ends the run with "Too large sizeX." when the bytes to read of one row exceed what the reader
// can deliver: ROW_BUFFER_SIZE for a BMP (24-bit pictures wider than 5461 pixels in /M2 and
// /M3); decoded PNG and JPEG rows have no such limit.
ScalePlan planScaling(const Settings& settings, const BmpImage& image);
