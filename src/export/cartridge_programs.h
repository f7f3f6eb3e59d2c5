// The cartridge's Z80 program (src/export/z80/cartridge.asm), assembled for each unpacker and
// video memory by scripts/assemble-cartridges: the header and the block from 0x4000, which the
// maker writes, up to `start`; the loader from `start`, the same for all; and the unpacker with
// its video memory output from `unpack` to the end.
#pragma once

#include "export/output_form.h"

#include <cstdint>
#include <span>

namespace kavrilo {

struct CartridgeBlock {
    std::uint16_t mark;
    std::uint16_t registers;       // how many, then each register and value
    std::uint16_t msx2Registers;   // written on the MSX2 and later only
    std::uint16_t display;         // R#1 with the display on
    std::uint16_t palette;         // 1 where there is one, then its 32 bytes
    std::uint16_t pieces;          // how many, then each bank, stream address and video address
    std::uint16_t mostRegisters;
    std::uint16_t mostPieces;
    std::uint16_t start;           // the loader, the cartridge's INIT
    std::uint16_t unpack;
};

extern const CartridgeBlock CARTRIDGE_BLOCK;

std::span<const std::uint8_t> cartridgeLoader();

// ZX0 (current format) or Pletter; SCREEN 2's 14-bit video addresses or the MSX2's 16-bit ones.
std::span<const std::uint8_t> cartridgeUnpacker(Compression compression, bool msx1Screen);

}  // namespace kavrilo
