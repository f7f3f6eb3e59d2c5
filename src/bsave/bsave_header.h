// The MSX-BASIC BSAVE file (16-bit fields little-endian):
//   0 1  type               0xFE
//   1 2  start address      0
//   3 2  end address        outLines * 256 - 1
//   5 2  execution address  0
//   7 .. body               256 bytes per screen line, the top line first
// Loaded at address 0, screen line y lies at 256 * y: the SCREEN 8 and SCREEN 12 bitmap layout.
#pragma once

#include "bsave/byte_sink.h"

#include <array>
#include <cstdint>

inline constexpr std::size_t BSAVE_HEADER_BYTES = 7;
inline constexpr std::uint8_t BSAVE_TYPE = 0xFE;

std::array<std::uint8_t, BSAVE_HEADER_BYTES> bsaveHeader(std::uint16_t outLines);

void writeBsaveHeader(ByteSink& output, std::uint16_t outLines);
