/*
 * Walks the input forward from behind the start marker, hopping from segment to segment by their
 * lengths, and returns at the first EOI met.
 */
#include "jpeg/jpeg_markers.h"

#include "core/failure.h"
#include "io/forward_bytes.h"

#include <cstdint>

namespace kavrilo {

namespace {

constexpr std::uint64_t AFTER_START_MARKER = 2;

constexpr std::uint8_t FILL = 0xFF;
constexpr std::uint8_t STUFFED = 0x00;
constexpr std::uint8_t TEM = 0x01;
constexpr std::uint8_t RST0 = 0xD0;
constexpr std::uint8_t RST7 = 0xD7;
constexpr std::uint8_t SOI = 0xD8;
constexpr std::uint8_t EOI = 0xD9;

bool standsAlone(std::uint8_t code)
{
    return code == STUFFED || code == TEM || (code >= RST0 && code <= RST7) || code == SOI;
}

}  // namespace

void testJpegEnd(ByteSource& input)
{
    ForwardBytes bytes(input, AFTER_START_MARKER);
    for (;;) {
        bytes.skipPast(FILL);
        std::uint8_t code = bytes.next();
        while (code == FILL) {
            code = bytes.next();
        }
        if (code == EOI) {
            return;
        }
        // No length follows these codes; taking the next two bytes for one could skip over real
        // markers, EOI included.
        if (standsAlone(code)) {
            continue;
        }
        const std::uint32_t high = bytes.next();
        const std::uint32_t length = high << 8 | bytes.next();
        // The length counts its own two bytes, so a smaller one would wrap below zero; 00 10
        // leaves 14 bytes to skip.
        if (length < 2) {
            fail(Message::FileReadError);
        }
        bytes.skip(length - 2);
    }
}

}  // namespace kavrilo
