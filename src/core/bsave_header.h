// The MSX-BASIC BSAVE file (16-bit fields little-endian):
//   0 1  type               0xFE
//   1 2  start address      0
//   3 2  end address        the last address of the body (core/screen_layout.h: endAddressOf)
//   5 2  execution address  0
//   7 .. body               end - start + 1 bytes, loaded from the start address on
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

// The header of a screen file loaded from address 0 to endAddress.
std::array<std::uint8_t, BSAVE_HEADER_BYTES> bsaveHeader(std::uint16_t endAddress);

// The fields of the first BSAVE_HEADER_BYTES bytes, whatever they hold.
BsaveHeader parseBsaveHeader(std::span<const std::uint8_t, BSAVE_HEADER_BYTES> bytes);

}  // namespace kavrilo
