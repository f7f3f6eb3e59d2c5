// An interlaced picture as the machine shows it (core/interlace.h): the lines of page 0 and page 1
// taken in turn, page 0's first, all in page 0's palette, which is the one that COLOR=RESTORE sets
// after page 0 is loaded.
#pragma once

#include "core/colour_levels.h"
#include "core/screen_layout.h"
#include "view/rgb_picture.h"
#include "view/screen_file.h"

namespace kavrilo {

// Line 2k is page 0's line k and line 2k + 1 page 1's; page 1 may be a line shorter than page 0,
// and the lines that the shorter page lacks end the picture.
RgbPicture wovenPages(const ScreenBitmap& firstPage, ScreenBitmap secondPage, Screen screen, Machine machine);

}  // namespace kavrilo
