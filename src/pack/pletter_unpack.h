// unpackPletter: the data of a Pletter 0.5c1 stream (pack/pletter_format.h), safe with any bytes:
// it reads no byte past the stream, writes at most `limit` bytes, and tells a stream cut short,
// a mode above 6, a copy from before the output, bytes after the end, and a length in front that
// is not the output's. The packer's last 1 after the end code is read when the stream has it.
#pragma once

#include "pack/pack_result.h"
#include "pack/pletter_format.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

UnpackResult unpackPletter(std::span<const std::uint8_t> stream, PletterLength length, std::size_t limit);

}  // namespace kavrilo
