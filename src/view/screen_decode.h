// The whole screen as the video processor shows it, pixel by pixel through the machine's
// formats in core/.
#pragma once

#include "core/sc8_byte.h"
#include "view/rgb_picture.h"
#include "view/screen_file.h"

namespace kavrilo {

// 256 pixels by the bitmap's lines, one byte a pixel.
RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine);

// 256 pixels by the bitmap's lines, in groups of four bytes.
RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap);

}  // namespace kavrilo
