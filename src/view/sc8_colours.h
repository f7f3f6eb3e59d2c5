// SCREEN 8 as the video processor shows it: one byte per pixel, GGGRRRBB, 256 fixed colours.
// Red and green are 3-bit levels; the 2-bit blue b is widened to the 3-bit level 0, 2, 4, 7 for
// b = 0, 1, 2, 3. An MSX2 shows these 3-bit levels as they are; the MSX2+ processor works with
// 5-bit levels and widens each 3-bit level n to (n << 2) | (n >> 1), so its greys differ a little.
#pragma once

#include "view/rgb_picture.h"
#include "view/screen_file.h"

#include <cstdint>

enum class Machine { Msx2, Msx2Plus };

Colour sc8Colour(std::uint8_t colourByte, Machine machine);

// 256 pixels by the bitmap's lines.
RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine);
