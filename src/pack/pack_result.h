// What the packers and unpackers give back: the bytes, or why there are none, for the caller to
// word. Neither packer takes an empty input, as neither format can say "nothing": each stream
// starts with at least one byte of data. ZX0 cannot hold a literal run of more than 65,535 bytes
// that no copy can break, which only data longer than that can need.
#pragma once

#include <cstdint>
#include <vector>

namespace kavrilo {

enum class PackOutcome { Packed, EmptyInput, LiteralRunTooLong };

struct PackResult {
    PackOutcome outcome;
    std::vector<std::uint8_t> bytes;
};

enum class UnpackOutcome {
    Unpacked,
    CutShort,           // the stream ends inside a block or before its end code
    BadCode,            // a code no packer writes: a ZX0 offset above 32,640, a Pletter mode above 6
    OffsetBeforeStart,  // a copy from before the first byte of the output
    TooLong,            // the output would pass the limit the caller gave
    BytesAfterEnd,      // stream bytes after the end code
    LengthMismatch,     // a Pletter length in front that is not the output's
};

struct UnpackResult {
    UnpackOutcome outcome;
    std::vector<std::uint8_t> bytes;
};

}  // namespace kavrilo
