// The whole screen as the video processor shows it, pixel by pixel through the machine's
// formats in core/.
#pragma once

#include "core/colour_levels.h"
#include "core/screen_layout.h"
#include "view/rgb_picture.h"
#include "view/screen_file.h"

namespace kavrilo {

// 256 pixels by the bitmap's lines, one byte a pixel.
RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine);

// 256 pixels by the bitmap's lines, in groups of four bytes.
RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap);

// 256 pixels (SCREEN 5) or 512 (SCREEN 7) by the bitmap's lines, two pixels a byte, in the
// bitmap's palette; colour 0 shows its own palette colour, as it does where the backdrop is colour
// 0 (MSX-BASIC's COLOR ,,0) or R#8's TP bit is set.
RgbPicture decodeSc5Screen(const ScreenBitmap& bitmap, Screen screen, Machine machine);

// 512 pixels by the bitmap's lines, four pixels a byte, in the bitmap's palette (colour 0 as in
// SCREEN 5).
RgbPicture decodeSc6Screen(const ScreenBitmap& bitmap, Machine machine);

// SCREEN 10 and 11: as SCREEN 12, with the palette pixels in the bitmap's palette as the MSX2+
// shows it (colour 0 as in SCREEN 5).
RgbPicture decodeSc10Screen(const ScreenBitmap& bitmap);

// SCREEN 2 and 4: 256 x 192 pixels from the tables, in the TMS9918's colours on the MSX, else in
// the bitmap's palette (colour 0 as in SCREEN 5).
RgbPicture decodeSc2Screen(const ScreenBitmap& bitmap, Machine machine);

// The decoder of that screen; SCREEN 5 and 8 in the colours of the machine given.
RgbPicture decodeScreen(const ScreenBitmap& bitmap, Screen screen, Machine machine);

}  // namespace kavrilo
