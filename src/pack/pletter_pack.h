// packPletter: data as one Pletter 0.5c1 stream (pack/pletter_format.h), with or without its
// length in front.
#pragma once

#include "pack/pack_result.h"
#include "pack/pletter_format.h"

#include <cstdint>
#include <span>

namespace kavrilo {

PackResult packPletter(std::span<const std::uint8_t> data, PletterLength length);

}  // namespace kavrilo
