// The lengths of both formats (and ZX0's offset high part) as interlaced Elias gamma codes:
// value v >= 1 is written as the bits of v after its leading 1, each one preceded by the bit
// `more`, then the closing bit !more. Read: v = 1; while the next bit is `more`: v = 2v + next bit.
// ZX0 uses more = 0, Pletter more = 1; ZX0 v2 also inverts the value bits of its offset code.
// A code takes 2 floor(log2 v) + 1 bits.
#pragma once

#include "pack/bit_reader.h"
#include "pack/bit_writer.h"

#include <bit>
#include <cstdint>
#include <optional>

namespace kavrilo {

struct GammaCode {
    bool more;
    bool invertValueBits = false;
};

// Every value a decoder takes is below 2^16; a longer code is the Pletter end or a bad stream.
inline constexpr std::uint32_t GAMMA_VALUE_LIMIT = 0xFFFF;

constexpr unsigned gammaBits(std::uint32_t value)
{
    return 2 * (static_cast<unsigned>(std::bit_width(value)) - 1) + 1;
}

// The first bit of value's code: ZX0 stores it in the offset byte instead of the bit stream.
constexpr bool firstGammaBit(std::uint32_t value, GammaCode code)
{
    return value == 1 ? !code.more : code.more;
}

void writeGamma(BitWriter& writer, std::uint32_t value, GammaCode code, bool skipFirstBit = false);

// The value, or nothing once it passes GAMMA_VALUE_LIMIT (the reading stops there). firstBit,
// when given, is taken as the code's first bit instead of one from the reader.
std::optional<std::uint32_t> readGamma(BitReader& reader, GammaCode code,
                                       std::optional<bool> firstBit = std::nullopt);

}  // namespace kavrilo
