// The parts of a screen that a program loads, cut from the body of its BSAVE file
// (core/screen_layout.h):
//   image     the bitmap, lineBytes a line for the lines the body holds (the picture's lines
//             in SCREEN 8 and 12, the whole page in 5, 10 and 11), or SCREEN 2 and 4's tables
//             from 0 to 0x37FF, as video memory holds them from address 0
//   palette   the 32-byte palette table, two bytes a colour as the palette port takes them
//   patterns  SCREEN 2 and 4's pattern generator, 0x0000 .. 0x17FF
//   names     their name table, 0x1800 .. 0x1AFF
//   colours   their colour table, 0x2000 .. 0x37FF
#pragma once

#include "core/screen_layout.h"
#include "export/output_form.h"

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavrilo {

bool screenHasPart(Screen screen, ScreenPart part);

// The part's bytes; the screen must have it.
std::span<const std::uint8_t> screenPart(Screen screen, std::span<const std::uint8_t> body, ScreenPart part);

// The image with the lines below the picture's added as zeros, so that the whole page is
// written: what a cartridge unpacks into video memory.
std::vector<std::uint8_t> wholePage(Screen screen, std::span<const std::uint8_t> body);

// As the outputs' names and comments call it: "" for the image, "pal", "pat", "nam", "col".
std::string_view partSuffix(ScreenPart part);
std::string_view partDescription(ScreenPart part);

}  // namespace kavrilo
