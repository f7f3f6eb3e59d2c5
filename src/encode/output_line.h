// OutputLine: one encoded screen line of LINE_BYTES bytes, written to the file as it stands.
// Encoders write only the bytes of their pixels; the others keep what the previous line left.
#pragma once

#include "core/screen_geometry.h"

#include <array>
#include <cstdint>

namespace kavrilo {

using OutputLine = std::array<std::uint8_t, LINE_BYTES>;

}  // namespace kavrilo
