// The interlaced screens: SCREEN 5, 6, 7 and 8 shown with 424 lines. With R#9's IL bit the video
// processor draws the even and the odd field half a line apart, and with its EO bit it takes them
// from two pages, the displayed one and the one below it:
//
//   screen   page 0 (first field: lines 0, 2, 4 ...)   page 1 (lines 1, 3, 5 ...)
//   5, 6     0x00000                                    0x08000
//   7, 8     0x00000                                    0x10000
//
// Each page is written as a screen file of its own lines (core/screen_layout.h), palette
// table included, so that each loads as any other; the names end in the screen's digit and the
// page's, NAME.S50 and NAME.S51 for SCREEN 5 (S60/S61, S70/S71, S80/S81).
//
// The woven body, as the encoders make it: every line of the 424, one after another
// (lineBytesOf(screen) bytes each), then the palette table where the screen has one.
#pragma once

#include "core/screen_layout.h"

#include <array>
#include <optional>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kavrilo {

inline constexpr std::uint16_t INTERLACED_LINES = 2 * SCREEN_LINES;
inline constexpr std::size_t INTERLACED_PAGES = 2;

constexpr bool interlaces(Screen screen)
{
    return screen == Screen::Sc5 || screen == Screen::Sc6 || screen == Screen::Sc7 || screen == Screen::Sc8;
}

// Where page 1 lies in video memory.
constexpr std::uint32_t secondPageAddress(Screen screen)
{
    return screen == Screen::Sc5 || screen == Screen::Sc6 ? 0x8000 : 0x10000;
}

// "S50" for page 0 of SCREEN 5.
std::string pageFileExtension(Screen screen, std::size_t page);

struct PageFile {
    Screen screen;
    std::size_t page;  // 0 or 1
};

// The page that an extension names, in either case: S50 is page 0 of SCREEN 5.
std::optional<PageFile> pageFileOf(std::string_view extension);

constexpr std::size_t wovenBodyBytes(Screen screen, std::uint16_t lines)
{
    return std::size_t{lines} * lineBytesOf(screen) + (paletteTableAddress(screen) ? PALETTE_TABLE_BYTES : 0);
}

// The screen file of each page, of a woven body of up to INTERLACED_LINES lines (an odd number of
// lines leaves page 1 a line shorter).
std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> pageFiles(Screen screen, std::uint16_t lines,
                                                                  std::span<const std::uint8_t> woven);

}  // namespace kavrilo
