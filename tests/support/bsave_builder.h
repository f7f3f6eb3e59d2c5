// A BSAVE file for the previewer's tests: the 7-byte header with the given fields, then a body
// of the given length, every byte set to fill.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kavrilo {

inline std::vector<std::uint8_t> bsaveFile(std::uint16_t start, std::uint16_t end, std::size_t bodyBytes,
                                           std::uint8_t fill = 0, std::uint8_t type = 0xFE)
{
    std::vector<std::uint8_t> file(7 + bodyBytes, fill);
    file[0] = type;
    file[1] = static_cast<std::uint8_t>(start & 0xFF);
    file[2] = static_cast<std::uint8_t>(start >> 8);
    file[3] = static_cast<std::uint8_t>(end & 0xFF);
    file[4] = static_cast<std::uint8_t>(end >> 8);
    file[5] = 0x34;  // the execution address is not looked at
    file[6] = 0x12;
    return file;
}

// A screen file of whole lines, as the converter writes one.
inline std::vector<std::uint8_t> screenFile(std::uint16_t lines, std::uint8_t fill = 0)
{
    return bsaveFile(0, static_cast<std::uint16_t>(lines * 256 - 1), std::size_t{lines} * 256, fill);
}

}  // namespace kavrilo
