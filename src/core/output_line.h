// OutputLine: one encoded screen line of LINE_BYTES bytes, written to the file as it stands.
// Encoders write only the bytes of their pixels; the others keep what the previous line left.
#pragma once

#include "core/screen_geometry.h"

#include <array>
#include <cstdint>

namespace kavrilo {

using OutputLine = std::array<std::uint8_t, LINE_BYTES>;

// Where the line being encoded lies on the screen, for the encoders that pass error on.
struct LinePlace {
    std::uint8_t parity = 0;  // the index of the line in the order of writing, AND 1
    bool last = false;        // no line follows, so no error can be passed down
};

}  // namespace kavrilo
