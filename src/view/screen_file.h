// Reading a screen file: the BSAVE format (core/bsave_header.h) as the converter writes it.
// Screen line y lies at address y times the screen's line bytes (256, or 128 in SCREEN 5:
// core/screen_layout.h), so the body is shown as ceil(body / line bytes) lines, at most the 212
// that the screen has; bytes beyond that are loaded outside the visible bitmap and are not shown,
// but for the palette table of the screens that have one, which the body must reach. SCREEN 2 and
// 4 show 192 lines from their tables, which the body must hold whole (core/sc2_tables.h).
#pragma once

#include "core/bsave_header.h"
#include "core/palette_table.h"
#include "core/screen_layout.h"
#include "io/byte_source.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kavrilo {

struct ScreenBitmap {
    std::uint16_t lines = 0;
    std::vector<std::uint8_t> bytes;  // the line bytes per line; a last line that the body fills only in part is zero after it;
                                      // SCREEN 2 and 4: their tables, from address 0
    ScreenPalette palette{};          // the table's, for the screens that have one
};

// The longest prefix of a file that can matter: the header and a body of the whole address space.
inline constexpr std::size_t LONGEST_SCREEN_FILE = BSAVE_HEADER_BYTES + BSAVE_LONGEST_BODY;

// Tests the header and takes the shown lines, and the palette, out of the file's bytes; fails, with
// fileName as the subject, when the file is not a screen file or is cut short.
ScreenBitmap readScreenBitmap(std::span<const std::uint8_t> file, const std::string& fileName, Screen screen);

// The first LONGEST_SCREEN_FILE bytes of the source, or all of them when it is shorter.
std::vector<std::uint8_t> readScreenFileBytes(ByteSource& source);

}  // namespace kavrilo
