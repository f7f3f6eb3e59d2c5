// unpackZx0: the data of a ZX0 stream of either version (pack/zx0_format.h), safe with any
// bytes: it reads no byte past the stream, writes at most `limit` bytes, and tells a stream cut
// short, a code no packer writes, a copy from before the output, and bytes after the end code.
#pragma once

#include "pack/pack_result.h"
#include "pack/zx0_format.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

UnpackResult unpackZx0(std::span<const std::uint8_t> stream, Zx0Version version, std::size_t limit);

}  // namespace kavrilo
