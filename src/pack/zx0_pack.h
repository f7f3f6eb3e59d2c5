// packZx0: data as one ZX0 stream of either version (pack/zx0_format.h).
#pragma once

#include "pack/pack_result.h"
#include "pack/zx0_format.h"

#include <cstdint>
#include <span>

namespace kavrilo {

PackResult packZx0(std::span<const std::uint8_t> data, Zx0Version version);

}  // namespace kavrilo
