// Numbers stored least significant byte first, as the BSAVE header and the BMP and WebP headers
// store them, and most significant byte first, as PNG stores them.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kavrilo {

// The number in the count bytes from bytes on, count at most 4.
constexpr std::uint32_t littleEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;) {
        value = value << 8 | bytes[i];
    }
    return value;
}

// The number in the count bytes from bytes on, most significant first, count at most 4.
constexpr std::uint32_t bigEndian(const std::uint8_t* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

}  // namespace kavrilo
