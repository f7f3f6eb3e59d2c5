// Reading a screen file: the BSAVE format (core/bsave_header.h) as the converter writes it.
// Screen line y lies at address 256 * y in SCREEN 8 and SCREEN 12 alike, so the body is shown
// as ceil(body / 256) lines, at most the 212 that the screen has; bytes beyond that are loaded
// outside the visible bitmap and are not shown.
#pragma once

#include "core/bsave_header.h"
#include "io/byte_source.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kavrilo {

struct ScreenBitmap {
    std::uint16_t lines = 0;
    std::vector<std::uint8_t> bytes;  // 256 per line; a last line that the body fills only in part is zero after it
};

// The longest prefix of a file that can matter: the header and a body of the whole address space.
inline constexpr std::size_t LONGEST_SCREEN_FILE = BSAVE_HEADER_BYTES + BSAVE_LONGEST_BODY;

// Tests the header and takes the shown lines out of the file's bytes; fails, with fileName as the
// subject, when the file is not a screen file or is cut short.
ScreenBitmap readScreenBitmap(std::span<const std::uint8_t> file, const std::string& fileName);

// The first LONGEST_SCREEN_FILE bytes of the source, or all of them when it is shorter.
std::vector<std::uint8_t> readScreenFileBytes(ByteSource& source);

}  // namespace kavrilo
