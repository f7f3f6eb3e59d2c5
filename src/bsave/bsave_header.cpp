/*
 * Builds the seven header bytes from the number of screen lines and sends them to the sink.
 */
#include "bsave/bsave_header.h"

#include "app/settings.h"

std::array<std::uint8_t, BSAVE_HEADER_BYTES> bsaveHeader(std::uint16_t outLines)
{
    // 212 lines of 256 bytes end at 54271, which is 0xD3FF and is stored as FF D3.
    const auto endAddress = static_cast<std::uint16_t>(outLines * LINE_BYTES - 1);
    return {BSAVE_TYPE,
            0x00,
            0x00,
            static_cast<std::uint8_t>(endAddress & 0xFF),
            static_cast<std::uint8_t>(endAddress >> 8),
            0x00,
            0x00};
}

void writeBsaveHeader(ByteSink& output, std::uint16_t outLines)
{
    output.write(bsaveHeader(outLines));
}
