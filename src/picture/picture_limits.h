// The size limits shared by every input form, and the memory limit of the forms whose decoders
// hold the whole picture.
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint32_t MAX_PICTURE_SIZE = 16383;

// A progressive JPEG and a WebP picture are decoded whole before their first row can be used; their
// decoder may take at most this much memory, which is found from the headers before it is taken.
// Above it the run ends with "Not enough memory.". Every other form converts in a few MiB.
inline constexpr std::uint64_t DECODER_MEMORY_CEILING = std::uint64_t{1} << 30;

// Both upper limits before the zero tests, each failing with its own message.
void testPictureSizes(std::uint32_t sizeX, std::uint32_t sizeY);

}  // namespace kavrilo
