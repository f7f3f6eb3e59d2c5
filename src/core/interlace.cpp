/*
 * Splits a woven picture body into the two screen files of an interlaced screen, and makes and
 * recognises the extensions that tell the pages apart. pageFiles deals the lines out by parity,
 * then gives both files the same palette table where the screen has one.
 */
#include "core/interlace.h"

#include "core/bsave_header.h"

#include <algorithm>

namespace kavrilo {

std::string pageFileExtension(Screen screen, std::size_t page)
{
    std::string extension(1, 'S');
    extension.append(screenNumeral(screen));
    extension.push_back(static_cast<char>('0' + page));
    return extension;
}

std::optional<PageFile> pageFileOf(std::string_view extension)
{
    // The size is tested first, so the fixed indexes after it stay inside the view.
    if (extension.size() != 3 || (extension[0] != 'S' && extension[0] != 's') || (extension[2] != '0' && extension[2] != '1')) {
        return std::nullopt;
    }
    const std::optional<Screen> screen = screenNamed(extension.substr(1, 1));
    if (!screen || !interlaces(*screen)) {
        return std::nullopt;
    }
    return PageFile{*screen, static_cast<std::size_t>(extension[2] - '0')};
}

std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> pageFiles(Screen screen, std::uint16_t lines,
                                                                  std::span<const std::uint8_t> woven)
{
    const std::size_t lineBytes = lineBytesOf(screen);
    const std::optional<std::uint16_t> tableAddress = paletteTableAddress(screen);
    std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> files;
    // Five lines give page 0 three, (5 + 1) / 2, and page 1 two, 5 / 2.
    for (std::size_t page = 0; page < INTERLACED_PAGES; ++page) {
        // As a screen file of its own lines; one of no line at all still holds one, blank.
        const auto pageLines = static_cast<std::uint16_t>(std::max<std::size_t>(1, (lines + 1 - page) / INTERLACED_PAGES));
        const std::uint16_t endAddress = endAddressOf(screen, pageLines);
        const auto header = bsaveHeader(endAddress);
        std::vector<std::uint8_t>& file = files[page];
        file.assign(header.begin(), header.end());
        // The end address is inclusive, hence the + 1. Zeros stay wherever no line or table is
        // copied.
        file.resize(BSAVE_HEADER_BYTES + std::size_t{endAddress} + 1, 0);
        std::uint8_t* const body = file.data() + BSAVE_HEADER_BYTES;
        for (std::size_t line = page; line < lines; line += INTERLACED_PAGES) {
            const auto from = woven.begin() + static_cast<std::ptrdiff_t>(line * lineBytes);
            std::copy(from, from + static_cast<std::ptrdiff_t>(lineBytes), body + line / INTERLACED_PAGES * lineBytes);
        }
        if (tableAddress) {
            // The table follows the last woven line, so woven must hold PALETTE_TABLE_BYTES more
            // bytes after its lines.
            const auto table = woven.begin() + static_cast<std::ptrdiff_t>(std::size_t{lines} * lineBytes);
            std::copy(table, table + PALETTE_TABLE_BYTES, body + *tableAddress);
        }
    }
    return files;
}

}  // namespace kavrilo
