// Reading a screen file: the MSX-BASIC BSAVE format as the converter writes it.
//   0 1  type               0xFE
//   1 2  start address      0 (16-bit fields little-endian)
//   3 2  end address        256 * lines - 1
//   5 2  execution address  not used
//   7 .. body               end - start + 1 bytes, loaded from the start address on
// Screen line y lies at address 256 * y in SCREEN 8 and SCREEN 12 alike, so the body is shown
// as ceil(body / 256) lines, at most the 212 that the screen has; bytes beyond that are loaded
// outside the visible bitmap and are not shown.
#pragma once

#include "bmp/byte_source.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct BsaveHeader {
    std::uint8_t type = 0;
    std::uint16_t startAddress = 0;
    std::uint16_t endAddress = 0;
    std::uint16_t executionAddress = 0;
};

struct ScreenBitmap {
    std::uint16_t lines = 0;
    std::vector<std::uint8_t> bytes;  // 256 per line; a last line that the body fills only in part is zero after it
};

// The longest prefix of a file that can matter: the header and a body of the whole 64 KiB.
inline constexpr std::size_t LONGEST_SCREEN_FILE = 7 + 65536;

// Tests the header and takes the shown lines out of the file's bytes; ViewError, with fileName
// as its subject, when the file is not a screen file or is cut short.
ScreenBitmap readScreenBitmap(std::span<const std::uint8_t> file, const std::string& fileName);

// The first LONGEST_SCREEN_FILE bytes of the source, or all of them when it is shorter.
std::vector<std::uint8_t> readScreenFileBytes(ByteSource& source);
