// The screens a file is made for, and where their parts lie in the BSAVE file, which BLOAD
// "FILE",S loads into video memory from address 0:
//
//   screen   bitmap                               file body              palette table
//   8, 12    256 bytes a line, line y at 256 y    the picture's lines    none
//   5        128 bytes a line, line y at 128 y    0 .. 0x769F            0x7680 .. 0x769F
//   6        128 bytes a line of 512 pixels       0 .. 0x769F            0x7680 .. 0x769F
//   7        256 bytes a line of 512 pixels       0 .. 0xFA9F            0xFA80 .. 0xFA9F
//   10, 11   256 bytes a line, line y at 256 y    0 .. 0xFA9F            0xFA80 .. 0xFA9F
//   2, 4     runs of 8 pixels in character tables 0 .. 0x37FF            0x1B80 .. 0x1B9F
//            (core/sc2_tables.h)
//
// The palette table lies where MSX-BASIC keeps the palette of the screen in video memory, so
// that COLOR=RESTORE after the BLOAD sets it (core/palette_table.h); the bytes between the last
// line and the table are zero. SCREEN 8 shows fixed colours, and SCREEN 12 none of the palette.
// SCREEN 2 and 4 show 192 lines, the others 212. SCREEN 7 packs its pixels as SCREEN 5 does
// (core/sc5_byte.h), SCREEN 6 four to a byte (core/sc6_byte.h).
#pragma once

#include "core/palette_table.h"
#include "core/sc2_tables.h"
#include "core/sc5_byte.h"
#include "core/sc6_byte.h"
#include "core/screen_geometry.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kavrilo {

enum class Screen { Sc5, Sc8, Sc10, Sc11, Sc12, Sc2, Sc4, Sc6, Sc7 };

inline constexpr std::uint16_t SC5_LINE_BYTES = LINE_BYTES / SC5_PIXELS_PER_BYTE;
inline constexpr std::uint16_t SC6_LINE_BYTES = WIDE_LINE_PIXELS / SC6_PIXELS_PER_BYTE;
inline constexpr std::uint16_t SC7_LINE_BYTES = WIDE_LINE_PIXELS / SC5_PIXELS_PER_BYTE;

inline constexpr Screen EVERY_SCREEN[] = {Screen::Sc2,  Screen::Sc4,  Screen::Sc5,  Screen::Sc6, Screen::Sc7,
                                          Screen::Sc8, Screen::Sc10, Screen::Sc11, Screen::Sc12};

// SCREEN 2 and 4 hold the picture in character tables, the others in a bitmap.
constexpr bool hasCharacterTables(Screen screen)
{
    return screen == Screen::Sc2 || screen == Screen::Sc4;
}

constexpr std::uint16_t screenLinesOf(Screen screen)
{
    return hasCharacterTables(screen) ? SC2_LINES : SCREEN_LINES;
}

constexpr std::uint16_t lineBytesOf(Screen screen)
{
    if (screen == Screen::Sc5) {
        return SC5_LINE_BYTES;
    }
    if (screen == Screen::Sc6) {
        return SC6_LINE_BYTES;
    }
    return screen == Screen::Sc7 ? SC7_LINE_BYTES : LINE_BYTES;
}

// SCREEN 6 and 7 show 512 pixels a line, the others 256.
constexpr std::uint16_t lineWidthOf(Screen screen)
{
    return screen == Screen::Sc6 || screen == Screen::Sc7 ? WIDE_LINE_PIXELS : LINE_BYTES;
}

// The screens whose file carries a palette table, and its address.
constexpr std::optional<std::uint16_t> paletteTableAddress(Screen screen)
{
    switch (screen) {
    case Screen::Sc2:
    case Screen::Sc4: return SC2_PALETTE_TABLE;
    case Screen::Sc5:
    case Screen::Sc6: return 0x7680;
    case Screen::Sc7:
    case Screen::Sc10:
    case Screen::Sc11: return 0xFA80;
    case Screen::Sc8:
    case Screen::Sc12: break;
    }
    return std::nullopt;
}

// The end address of a file of the given lines: its last line, or the end of its palette table,
// or for SCREEN 2 and 4 that of their tables.
constexpr std::uint16_t endAddressOf(Screen screen, std::uint16_t lines)
{
    if (hasCharacterTables(screen)) {
        return SC2_LAST_ADDRESS;
    }
    if (const std::optional<std::uint16_t> table = paletteTableAddress(screen)) {
        return static_cast<std::uint16_t>(*table + PALETTE_TABLE_BYTES - 1);
    }
    return static_cast<std::uint16_t>(lines * lineBytesOf(screen) - 1);
}

// The number that MSX-BASIC's SCREEN statement gives it, as written.
constexpr std::string_view screenNumeral(Screen screen)
{
    switch (screen) {
    case Screen::Sc2: return "2";
    case Screen::Sc4: return "4";
    case Screen::Sc5: return "5";
    case Screen::Sc6: return "6";
    case Screen::Sc7: return "7";
    case Screen::Sc8: return "8";
    case Screen::Sc10: return "10";
    case Screen::Sc11: return "11";
    case Screen::Sc12: return "12";
    }
    return "";
}

// The screen a word names by its numeral, exactly as screenNumeral writes it.
constexpr std::optional<Screen> screenNamed(std::string_view word)
{
    for (const Screen screen : EVERY_SCREEN) {
        if (word == screenNumeral(screen)) {
            return screen;
        }
    }
    return std::nullopt;
}

// The extension of a screen file's name, which the converter gives and the previewer reads.
constexpr std::string_view screenFileExtension(Screen screen)
{
    switch (screen) {
    case Screen::Sc2: return "SC2";
    case Screen::Sc4: return "SC4";
    case Screen::Sc5: return "SC5";
    case Screen::Sc6: return "SC6";
    case Screen::Sc7: return "SC7";
    case Screen::Sc8: return "SC8";
    case Screen::Sc10: return "SCA";
    case Screen::Sc11: return "SCB";
    case Screen::Sc12: return "SCC";
    }
    return "";
}

// The YJK screens exist only on the MSX2+.
constexpr bool needsMsx2Plus(Screen screen)
{
    return screen == Screen::Sc10 || screen == Screen::Sc11 || screen == Screen::Sc12;
}

// SCREEN 2 is the one that the MSX shows too.
constexpr bool showsOnMsx1(Screen screen)
{
    return screen == Screen::Sc2;
}

}  // namespace kavrilo
