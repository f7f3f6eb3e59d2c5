// The blocks a ZX0 stream is made of for given data, chosen to make it short (pack/zx0_cost.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

enum class Zx0BlockKind : std::uint8_t { Literal, LastOffset, NewOffset };

struct Zx0Block {
    Zx0BlockKind kind;
    std::uint32_t length;
    std::uint32_t offset;  // of the copies
};

// Empty when no stream can hold the data: where a literal run would pass ZX0_MAX_LENGTH bytes
// and no copy can start (possible only in data of more than 65,535 bytes).
std::vector<Zx0Block> parseZx0(std::span<const std::uint8_t> data);

}  // namespace kavrilo
