// The Pletter 0.5c1 stream: when asked for, two bytes in front, the data's length (its low
// 16 bits, low byte first); then bits most significant first, bit bytes fetched as needed between
// the other bytes (pack/bit_writer.h):
//   3 bits mode - 1 (mode 1 to 6), then the data's first byte;
//   literal: 0, one byte;
//   copy:    1, Gamma(length - 1), byte c, and when c >= 128 in mode 2 to 6, mode more bits t;
// with Gamma the interlaced gamma code of more = 1 (pack/interlaced_gamma.h). The offset is c + 1
// when c < 128 or in mode 1; otherwise (c - 128) + 128 t + 129, so mode m reaches
// 2^(m + 7) + 128 bytes back at the price of m bits on each copy from beyond 128. The end is a 1
// and a length code that passes 16 bits: the unpacker stops after 1 and 16 pairs 1 1; the packer
// writes one more 1, which takes a byte of its own when the 33 bits end a bit byte. Unused bits of
// the last bit byte are 0.
#pragma once

#include "pack/interlaced_gamma.h"

#include <cstdint>

namespace kavrilo {

enum class PletterLength { None, InFront };

inline constexpr unsigned PLETTER_MODE_BITS = 3;
inline constexpr unsigned PLETTER_MODES = 6;
inline constexpr std::uint32_t PLETTER_NEAR_OFFSETS = 128;  // offsets of c alone, in every mode
inline constexpr std::uint32_t PLETTER_MAX_LENGTH = 0xFFFF;
inline constexpr unsigned PLETTER_END_ONES = 34;
inline constexpr GammaCode PLETTER_LENGTH_CODE{true};

constexpr std::uint32_t pletterMaxOffset(unsigned mode)
{
    return mode == 1 ? 256 : (std::uint32_t{1} << (mode + 7)) + PLETTER_NEAR_OFFSETS;
}

inline constexpr std::uint32_t PLETTER_MAX_OFFSET = pletterMaxOffset(PLETTER_MODES);

// The bits t that follow c for an offset in the given mode.
constexpr unsigned pletterExtraBits(std::uint32_t offset, unsigned mode)
{
    return offset > PLETTER_NEAR_OFFSETS && mode > 1 ? mode : 0;
}

// An offset beyond 128 in mode 2 to 6 as c and t, and back.
constexpr std::uint8_t pletterFarByte(std::uint32_t offset)
{
    return static_cast<std::uint8_t>(PLETTER_NEAR_OFFSETS + (offset - PLETTER_NEAR_OFFSETS - 1) % PLETTER_NEAR_OFFSETS);
}

constexpr std::uint32_t pletterFarBits(std::uint32_t offset)
{
    return (offset - PLETTER_NEAR_OFFSETS - 1) / PLETTER_NEAR_OFFSETS;
}

constexpr std::uint32_t pletterFarOffset(std::uint8_t c, std::uint32_t t)
{
    return (c - PLETTER_NEAR_OFFSETS) + PLETTER_NEAR_OFFSETS * t + PLETTER_NEAR_OFFSETS + 1;
}

}  // namespace kavrilo
