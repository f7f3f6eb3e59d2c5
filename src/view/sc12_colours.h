// SCREEN 12 (YJK) as the MSX2+ video processor shows it. Four neighbouring pixels form a group
// of four bytes; each byte holds its pixel's 5-bit luminance Y in bits 7-3, and the low three
// bits of the four bytes together hold the group's two 6-bit two's-complement chroma values:
//   byte 0  Y0 | K bits 2-0      byte 2  Y2 | J bits 2-0
//   byte 1  Y1 | K bits 5-3      byte 3  Y3 | J bits 5-3
// Each pixel then shows R = Y + J, G = Y + K, B = (5Y - 2J - K + 2) / 4 (truncated), each
// limited to 0..31, as 5-bit levels.
#pragma once

#include "view/rgb_picture.h"
#include "view/screen_file.h"

#include <array>
#include <cstdint>
#include <span>

inline constexpr std::size_t SC12_GROUP_PIXELS = 4;

std::array<Colour, SC12_GROUP_PIXELS> sc12GroupColours(std::span<const std::uint8_t, SC12_GROUP_PIXELS> group);

// 256 pixels by the bitmap's lines.
RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap);
