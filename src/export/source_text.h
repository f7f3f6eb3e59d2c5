// The C and assembler forms of a part's bytes. Each begins with a first line that marks it as
// this program's, so that a later run may replace it, and names the screen, the part, the
// packing and the size:
//
//   /* Made by kavrilo: SCREEN 5 image, ZX0, 9489 bytes (27136 unpacked) */
//   const unsigned char photo[] = {
//       0x1f, 0x00, ...
//   };
//
// The assembler forms define the bytes under the C name with an underscore in front, which is
// what SDCC calls the C symbol, so that C code sees it as `photo`, and which no instruction or
// register of either assembler is called: `_photo:` and `db` for pasmo, `_photo::` (global) and
// `.db` in the area _CODE for sdasz80.
#pragma once

#include "export/output_form.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace kavrilo {

inline constexpr std::string_view C_MARK = "/* Made by kavrilo";
inline constexpr std::string_view ASM_MARK = "; Made by kavrilo";

// The C name of an output file: its last component without its extension, every character that
// a name cannot hold made "_", and "picture_" in front of one that is empty, begins with a digit
// or is a keyword of C: "photo-1.c" gives photo_1, "2024.c" picture_2024.
std::string sourceName(std::string_view outputName);

std::string cSource(std::string_view name, std::string_view description, std::span<const std::uint8_t> bytes);

std::string asmSource(std::string_view name, std::string_view description, std::span<const std::uint8_t> bytes,
                      AsmSyntax syntax);

// Whether a file's start is the first line of either form.
bool startsWithSourceMark(std::span<const std::uint8_t> start);

}  // namespace kavrilo
