/*
 * Writes and reads interlaced gamma codes bit by bit, one loop mirroring the other.
 */
#include "pack/interlaced_gamma.h"

namespace kavrilo {

void writeGamma(BitWriter& writer, std::uint32_t value, GammaCode code, bool skipFirstBit)
{
    // Value 5 (101) with more = 0 gives 0 0, 0 1, then 1; value 1 gives only the closing bit, or
    // nothing when that is skipped.
    for (int bit = std::bit_width(value) - 2; bit >= 0; --bit) {
        if (!skipFirstBit) {
            writer.writeBit(code.more);
        }
        skipFirstBit = false;
        writer.writeBit(((value >> bit & 1) != 0) != code.invertValueBits);
    }
    if (!skipFirstBit) {
        writer.writeBit(!code.more);
    }
}

std::optional<std::uint32_t> readGamma(BitReader& reader, GammaCode code, std::optional<bool> firstBit)
{
    std::uint32_t value = 1;
    bool separator = firstBit ? *firstBit : reader.readBit();
    while (separator == code.more) {
        value = value << 1 | ((reader.readBit() != code.invertValueBits) ? 1u : 0u);
        // Tested before the next separator is read, so an overlong code stops after its 16th pair.
        if (value > GAMMA_VALUE_LIMIT) {
            return std::nullopt;
        }
        separator = reader.readBit();
    }
    return value;
}

}  // namespace kavrilo
