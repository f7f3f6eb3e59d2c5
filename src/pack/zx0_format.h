// The ZX0 stream, read forwards, bits most significant first, bit bytes fetched as needed
// between the literal and offset bytes (pack/bit_writer.h). Three kinds of block:
//   literal:           0, Elias(length), then length bytes
//   copy, last offset: 0, Elias(length)              (only right after a literal)
//   copy, new offset:  1, Elias(high), byte low, Elias(length - 1)   (length >= 2)
// with Elias the interlaced gamma code of more = 0 (pack/interlaced_gamma.h). Literals never
// follow each other, so after a copy 0 means a literal. The stream begins with a literal without
// its 0. The last offset starts at 1. A new offset is high = (offset - 1) / 128 + 1 and the upper
// seven bits of low = 127 - (offset - 1) % 128, so offset = 128 high - low / 2; bit 0 of low is
// the first bit of the Elias(length - 1) that follows. high = 256 ends the stream, with no low.
// The current format (v2) writes the value bits of Elias(high) inverted, the classic one (v1)
// plainly; nothing else differs.
#pragma once

#include "pack/interlaced_gamma.h"

#include <cstdint>

namespace kavrilo {

enum class Zx0Version { Classic, Current };

inline constexpr std::uint32_t ZX0_MAX_OFFSET = 32640;  // high = 255, low = 0
inline constexpr std::uint32_t ZX0_MAX_LENGTH = 0xFFFF;  // the Z80 counts in a 16-bit register
inline constexpr std::uint32_t ZX0_END_HIGH = 256;
inline constexpr std::uint32_t ZX0_FIRST_LAST_OFFSET = 1;
inline constexpr GammaCode ZX0_LENGTH_CODE{false};

constexpr GammaCode zx0HighCode(Zx0Version version) { return {false, version == Zx0Version::Current}; }

constexpr std::uint32_t zx0High(std::uint32_t offset) { return (offset - 1) / 128 + 1; }
constexpr std::uint32_t zx0LowBits(std::uint32_t offset) { return 127 - (offset - 1) % 128; }
constexpr std::uint32_t zx0Offset(std::uint32_t high, std::uint8_t low) { return 128 * high - (low >> 1); }

}  // namespace kavrilo
