/*
 * Converts between the seven header bytes and their fields, in both directions. The bytes are put
 * together by shifts, so the byte order of the host does not matter.
 */
#include "core/bsave_header.h"

#include "core/little_endian.h"

namespace kavrilo {

namespace {

std::uint16_t read16le(std::span<const std::uint8_t, BSAVE_HEADER_BYTES> bytes, std::size_t offset)
{
    return static_cast<std::uint16_t>(littleEndian(bytes.data() + offset, 2));
}

}  // namespace

std::array<std::uint8_t, BSAVE_HEADER_BYTES> bsaveHeader(std::uint16_t endAddress)
{
    return {BSAVE_TYPE,
            0x00,
            0x00,
            static_cast<std::uint8_t>(endAddress & 0xFF),
            static_cast<std::uint8_t>(endAddress >> 8),
            0x00,
            0x00};
}

// Nothing is judged here: a wrong type or an end below the start is returned as found.
BsaveHeader parseBsaveHeader(std::span<const std::uint8_t, BSAVE_HEADER_BYTES> bytes)
{
    return BsaveHeader{bytes[0], read16le(bytes, 1), read16le(bytes, 3), read16le(bytes, 5)};
}

}  // namespace kavrilo
