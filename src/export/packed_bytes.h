// A part's bytes packed as the run asks, and unpacked again to tell an earlier output of the
// same screen (app/write_output.h).
#pragma once

#include "export/output_form.h"
#include "pack/pack_result.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace kavrilo {

// The bytes as they stand for Compression::None. Every part has at least one byte and fewer than
// 65,536, so neither packer's refusal can happen.
std::vector<std::uint8_t> packBytes(std::span<const std::uint8_t> bytes, Compression compression);

UnpackResult unpackBytes(std::span<const std::uint8_t> stream, Compression compression, std::size_t limit);

// "ZX0", "ZX0 classic", "Pletter 0.5", "not packed".
std::string_view compressionDescription(Compression compression);

}  // namespace kavrilo
