// The MSX-BASIC BSAVE file (16-bit fields little-endian):
//   0 1  type               0xFE
//   1 2  start address      0
//   3 2  end address        outLines * 256 - 1
//   5 2  execution address  0
//   7 .. body               end - start + 1 bytes, loaded from the start address on
// Loaded at address 0, screen line y lies at 256 * y: the SCREEN 8 and SCREEN 12 bitmap layout.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

inline constexpr std::size_t BSAVE_HEADER_BYTES = 7;
inline constexpr std::uint8_t BSAVE_TYPE = 0xFE;
// The 16-bit addresses reach 64 KiB, so no body can be longer.
inline constexpr std::size_t BSAVE_LONGEST_BODY = 65536;

struct BsaveHeader {
    std::uint8_t type = 0;
    std::uint16_t startAddress = 0;
    std::uint16_t endAddress = 0;
    std::uint16_t executionAddress = 0;
};

// The header of a screen file of outLines whole lines.
std::array<std::uint8_t, BSAVE_HEADER_BYTES> bsaveHeader(std::uint16_t outLines);

// The fields of the first BSAVE_HEADER_BYTES bytes, whatever they hold.
BsaveHeader parseBsaveHeader(std::span<const std::uint8_t, BSAVE_HEADER_BYTES> bytes);

}  // namespace kavrilo
