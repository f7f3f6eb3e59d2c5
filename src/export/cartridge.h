// A cartridge that shows the screen when the machine starts (src/export/z80/cartridge.asm): the
// program, with its block filled in, at 0x4000, then the whole page packed (export/screen_parts.h).
// Where the program and the stream fit in 16 KB it is a 16 KB cartridge, in 32 KB a 32 KB one
// (0x4000 .. 0xBFFF); otherwise an ASCII16 MegaROM, the program in bank 0 and the page in pieces of
// PIECE_BYTES, packed each on its own, as many in each bank from 1 on as fit, so that no stream
// passes the end of page 2; its size the next power of two.
#pragma once

#include "core/screen_layout.h"
#include "export/output_form.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavrilo {

inline constexpr std::size_t CARTRIDGE_PAGE_BYTES = 0x4000;
inline constexpr std::uint16_t CARTRIDGE_START = 0x4000;
inline constexpr std::size_t CARTRIDGE_PIECE_BYTES = 8192;
// At the block's start, so that a later run can tell its own cartridge.
inline constexpr std::string_view CARTRIDGE_MARK{"kavrilo\0", 8};

std::vector<std::uint8_t> makeCartridge(Screen screen, std::span<const std::uint8_t> body, Compression compression);

bool isCartridgeOfOurs(std::span<const std::uint8_t> start);

}  // namespace kavrilo
