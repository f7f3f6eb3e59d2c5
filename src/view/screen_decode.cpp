/*
 * Turns the bytes of a screen bitmap into an RGB picture, with one decoder for each family of
 * formats and a switch that picks it by screen. The decoders differ in how a pixel is found in the
 * bytes, while the helpers from core give its colour. They index the bitmap without tests, so it
 * must have been read for the same screen that is decoded here.
 */
#include "view/screen_decode.h"

#include "core/palette_table.h"
#include "core/sc2_tables.h"
#include "core/sc10_group.h"
#include "core/sc12_group.h"
#include "core/sc5_byte.h"
#include "core/sc6_byte.h"
#include "core/sc8_byte.h"
#include "core/screen_geometry.h"

#include <span>

namespace kavrilo {

namespace {

// Each line's groups of four bytes, decoded by groupColours(bytes).
template <typename GroupColoursOf>
RgbPicture decodeGroups(const ScreenBitmap& bitmap, const GroupColoursOf& groupColours)
{
    // The bitmap must hold LINE_BYTES bytes for each of its lines, and a line must divide into
    // whole groups, since pixels of a group share colour information and cannot be decoded alone.
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    const std::span<const std::uint8_t> bytes(bitmap.bytes);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; x += YJK_GROUP_PIXELS) {
            const GroupColours colours = groupColours(bytes.subspan(y * LINE_BYTES + x).first<YJK_GROUP_PIXELS>());
            for (std::size_t i = 0; i < YJK_GROUP_PIXELS; ++i) {
                picture.set(x + static_cast<std::uint32_t>(i), y, colours[i]);
            }
        }
    }
    return picture;
}

}  // namespace

RgbPicture decodeSc8Screen(const ScreenBitmap& bitmap, Machine machine)
{
    RgbPicture picture(LINE_BYTES, bitmap.lines);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            picture.set(x, y, sc8Colour(bitmap.bytes[y * LINE_BYTES + x], machine));
        }
    }
    return picture;
}

RgbPicture decodeSc12Screen(const ScreenBitmap& bitmap)
{
    // Neither palette nor machine is needed: the colours follow from the bytes alone.
    return decodeGroups(bitmap, [](std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes) { return sc12GroupColours(bytes); });
}

RgbPicture decodeSc5Screen(const ScreenBitmap& bitmap, Screen screen, Machine machine)
{
    // The palette is converted once for the machine, before the loops, and then only looked up.
    const PaletteColours palette = paletteColours(bitmap.palette, machine);
    const std::uint32_t lineBytes = lineBytesOf(screen);
    RgbPicture picture(lineWidthOf(screen), bitmap.lines);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            const std::uint8_t byte = bitmap.bytes[y * lineBytes + x / SC5_PIXELS_PER_BYTE];
            picture.set(x, y, palette[sc5PixelColour(byte, x % SC5_PIXELS_PER_BYTE)]);
        }
    }
    return picture;
}

RgbPicture decodeSc6Screen(const ScreenBitmap& bitmap, Machine machine)
{
    const PaletteColours palette = paletteColours(bitmap.palette, machine);
    RgbPicture picture(WIDE_LINE_PIXELS, bitmap.lines);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // With four pixels a byte, x = 9 is pixel 1 of the line's byte 2.
            const std::uint8_t byte = bitmap.bytes[y * SC6_LINE_BYTES + x / SC6_PIXELS_PER_BYTE];
            picture.set(x, y, palette[sc6PixelColour(byte, x % SC6_PIXELS_PER_BYTE)]);
        }
    }
    return picture;
}

RgbPicture decodeSc10Screen(const ScreenBitmap& bitmap)
{
    // Fixed to the MSX2+, as these screens exist on no earlier machine. The lambda below borrows
    // this palette, which outlives the call that uses it.
    const PaletteColours palette = paletteColours(bitmap.palette, Machine::Msx2Plus);
    return decodeGroups(bitmap, [&](std::span<const std::uint8_t, YJK_GROUP_PIXELS> bytes) {
        return sc10GroupColours(bytes, palette);
    });
}

RgbPicture decodeSc2Screen(const ScreenBitmap& bitmap, Machine machine)
{
    // The MSX1 has fixed colours, so a palette stored in the file is ignored for it.
    const PaletteColours colours =
        machine == Machine::Msx1 ? TMS9918_COLOURS : paletteColours(bitmap.palette, machine);
    // The height is the screen's own constant, and the bytes are tables rather than lines of
    // pixels.
    RgbPicture picture(LINE_BYTES, SC2_LINES);
    for (std::uint16_t y = 0; y < SC2_LINES; ++y) {
        for (std::uint16_t x = 0; x < LINE_BYTES; x += SC2_RUN_PIXELS) {
            // The tables are consulted once per run; the pixels of a run then differ only in which
            // of its colours they take.
            const Sc2Run run = sc2RunAt(bitmap.bytes, x, y);
            for (unsigned i = 0; i < SC2_RUN_PIXELS; ++i) {
                picture.set(x + i, y, colours[sc2PixelColour(run, i)]);
            }
        }
    }
    return picture;
}

RgbPicture decodeScreen(const ScreenBitmap& bitmap, Screen screen, Machine machine)
{
    // There is no default label, so a compiler that checks switches can point out a screen that
    // was added to the enum but not here. SCREEN 12 leaves by the break, which gives the function
    // a return on every path.
    switch (screen) {
    case Screen::Sc5:
    case Screen::Sc7: return decodeSc5Screen(bitmap, screen, machine);
    case Screen::Sc6: return decodeSc6Screen(bitmap, machine);
    case Screen::Sc8: return decodeSc8Screen(bitmap, machine);
    case Screen::Sc10:
    case Screen::Sc11: return decodeSc10Screen(bitmap);
    case Screen::Sc2:
    case Screen::Sc4: return decodeSc2Screen(bitmap, machine);
    case Screen::Sc12: break;
    }
    return decodeSc12Screen(bitmap);
}

}  // namespace kavrilo
