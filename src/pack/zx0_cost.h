// What each ZX0 block costs in bits (pack/zx0_format.h), for the parser. The end code costs the
// same for every parse and is left out.
#pragma once

#include "pack/interlaced_gamma.h"
#include "pack/zx0_format.h"

#include <cstdint>

namespace kavrilo {

inline constexpr unsigned ZX0_KIND_BIT = 1;

// A literal run of length bytes that starts a block; the stream's first block saves the kind bit.
constexpr unsigned zx0LiteralBits(std::uint32_t length) { return ZX0_KIND_BIT + gammaBits(length) + 8 * length; }

// One more byte on a literal run that has length bytes.
constexpr unsigned zx0LiteralExtraBits(std::uint32_t length)
{
    return 8 + gammaBits(length + 1) - gammaBits(length);
}

constexpr unsigned zx0RepeatBits(std::uint32_t length) { return ZX0_KIND_BIT + gammaBits(length); }

// low's seven offset bits; its eighth is the length code's first.
constexpr unsigned zx0NewOffsetBits(std::uint32_t offset, std::uint32_t length)
{
    return ZX0_KIND_BIT + gammaBits(zx0High(offset)) + 7 + gammaBits(length - 1);
}

}  // namespace kavrilo
