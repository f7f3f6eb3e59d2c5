// What each Pletter block costs in bits (pack/pletter_format.h), for the parser. The mode bits,
// the first byte and the end code cost the same for every parse and are left out.
#pragma once

#include "pack/interlaced_gamma.h"
#include "pack/pletter_format.h"

#include <cstdint>

namespace kavrilo {

inline constexpr unsigned PLETTER_LITERAL_BITS = 1 + 8;

constexpr unsigned pletterCopyBits(std::uint32_t length, std::uint32_t offset, unsigned mode)
{
    return 1 + gammaBits(length - 1) + 8 + pletterExtraBits(offset, mode);
}

}  // namespace kavrilo
