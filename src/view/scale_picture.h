// Enlarging the decoded screen for viewing: every pixel repeated scale x scale times and, for
// --aspect, the width stretched once more by the pixel aspect of the 256-pixel modes. Their
// pixel clock is 5.37 MHz, while square pixels on a 60 Hz television picture of 240 lines need
// 6.14 MHz, so a screen pixel is 8/7 times as wide as it is high. The 512-pixel modes' pixels are
// half as wide again, so with --aspect their lines are shown twice as high.
#pragma once

#include "view/rgb_picture.h"

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint32_t ASPECT_WIDTH = 8;
inline constexpr std::uint32_t ASPECT_HEIGHT = 7;

// width * scale, times 8/7 rounded to the nearest pixel with aspect.
std::uint32_t scaledWidth(std::uint32_t width, unsigned scale, bool aspect);

// Nearest-neighbour: output column c shows the source pixel under the centre of c; each line
// scale times, or twice that for --aspect on a picture of the 512-pixel modes unless its lines are
// half as tall too (an interlaced picture woven to 424 lines).
RgbPicture scalePicture(const RgbPicture& picture, unsigned scale, bool aspect, bool halfHeightLines = false);

// Every pixel twice across, lines as they are.
RgbPicture twiceAcross(const RgbPicture& picture);

}  // namespace kavrilo
