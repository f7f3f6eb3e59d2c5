/*
 * Reads and writes single runs in the pattern and colour tables, which share one offset, and fills
 * in the fixed tables around them.
 */
#include "core/sc2_tables.h"

namespace kavrilo {

Sc2Run sc2RunAt(std::span<const std::uint8_t> body, std::uint16_t x, std::uint16_t y)
{
    // Any x within the run will do: (13, 10) gives 256 + 8 + 2 = 266.
    const std::uint16_t offset = sc2RunOffset(x, y);
    return {body[SC2_PATTERN_TABLE + offset], body[SC2_COLOUR_TABLE + offset]};
}

void setSc2Run(std::span<std::uint8_t> body, std::uint16_t x, std::uint16_t y, Sc2Run run)
{
    const std::uint16_t offset = sc2RunOffset(x, y);
    body[SC2_PATTERN_TABLE + offset] = run.pattern;
    body[SC2_COLOUR_TABLE + offset] = run.colours;
}

void writeSc2Tables(std::span<std::uint8_t> body)
{
    for (std::uint16_t n = 0; n < SC2_NAME_TABLE_BYTES; ++n) {
        // The cast wraps at 256, which restarts the names in each third.
        body[SC2_NAME_TABLE + n] = static_cast<std::uint8_t>(n);
    }
    body[SC2_SPRITE_ATTRIBUTES] = SPRITE_MODE_1_END;
    body[SC4_SPRITE_ATTRIBUTES] = SPRITE_MODE_2_END;
}

}  // namespace kavrilo
