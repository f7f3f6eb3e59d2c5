#pragma once

#include <cstdint>
#include <vector>

namespace kavrilo {

// The indexes first to last, both included, as the worked tables list them.
inline std::vector<std::uint32_t> range(std::uint32_t first, std::uint32_t last)
{
    std::vector<std::uint32_t> values;
    for (std::uint32_t value = first; value <= last; ++value) {
        values.push_back(value);
    }
    return values;
}

}  // namespace kavrilo
