/*
 * Cuts a screen's parts out of the body of its BSAVE file, whose byte 0 stands for video address
 * 0, so that table addresses serve directly as offsets. screenHasPart is the guard for screenPart,
 * which does not check for itself; partSpan turns the part into a start and a size, and wholePage
 * pads the image to the page. A new part needs a case in each switch here.
 */
#include "export/screen_parts.h"

#include <algorithm>

namespace kavrilo {

namespace {

struct Span {
    std::size_t start;
    std::size_t size;
};

constexpr std::size_t SC2_TABLES_BYTES = SC2_LAST_ADDRESS + 1;

std::size_t pageBytes(Screen screen)
{
    return hasCharacterTables(screen) ? SC2_TABLES_BYTES : std::size_t{SCREEN_LINES} * lineBytesOf(screen);
}

Span partSpan(Screen screen, std::size_t bodySize, ScreenPart part)
{
    switch (part) {
    case ScreenPart::Image: return {0, std::min(bodySize, pageBytes(screen))};
    // The 0 is only a filler: screenHasPart is false for a screen without a palette address.
    case ScreenPart::Palette: return {paletteTableAddress(screen).value_or(0), PALETTE_TABLE_BYTES};
    case ScreenPart::Patterns: return {SC2_PATTERN_TABLE, SC2_NAME_TABLE - SC2_PATTERN_TABLE};
    case ScreenPart::Names: return {SC2_NAME_TABLE, SC2_NAME_TABLE_BYTES};
    case ScreenPart::Colours: return {SC2_COLOUR_TABLE, SC2_TABLES_BYTES - SC2_COLOUR_TABLE};
    }
    return {0, 0};
}

}  // namespace

bool screenHasPart(Screen screen, ScreenPart part)
{
    switch (part) {
    case ScreenPart::Image: return true;
    case ScreenPart::Palette: return paletteTableAddress(screen).has_value();
    case ScreenPart::Patterns:
    case ScreenPart::Names:
    case ScreenPart::Colours: return hasCharacterTables(screen);
    }
    return false;
}

std::span<const std::uint8_t> screenPart(Screen screen, std::span<const std::uint8_t> body, ScreenPart part)
{
    const Span span = partSpan(screen, body.size(), part);
    // subspan checks no bounds, and only the image's size is cut to the body; for the other parts
    // the body must reach the end of the table.
    return body.subspan(span.start, span.size);
}

std::vector<std::uint8_t> wholePage(Screen screen, std::span<const std::uint8_t> body)
{
    const std::span<const std::uint8_t> image = screenPart(screen, body, ScreenPart::Image);
    std::vector<std::uint8_t> page(image.begin(), image.end());
    // The image is at most pageBytes long, so this adds bytes and cuts none.
    page.resize(pageBytes(screen), 0);
    return page;
}

std::string_view partSuffix(ScreenPart part)
{
    switch (part) {
    case ScreenPart::Image: return "";
    case ScreenPart::Palette: return "pal";
    case ScreenPart::Patterns: return "pat";
    case ScreenPart::Names: return "nam";
    case ScreenPart::Colours: return "col";
    }
    return "";
}

std::string_view partDescription(ScreenPart part)
{
    switch (part) {
    case ScreenPart::Image: return "image";
    case ScreenPart::Palette: return "palette";
    case ScreenPart::Patterns: return "patterns";
    case ScreenPart::Names: return "names";
    case ScreenPart::Colours: return "colours";
    }
    return "";
}

}  // namespace kavrilo
