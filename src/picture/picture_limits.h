// The size limits shared by every input form.
#pragma once

#include <cstdint>

namespace kavrilo {

inline constexpr std::uint32_t MAX_PICTURE_SIZE = 16383;

// Both upper limits before the zero tests, each failing with its own message.
void testPictureSizes(std::uint32_t sizeX, std::uint32_t sizeY);

}  // namespace kavrilo
