/*
 * Checks a BSAVE file held in memory and takes out what a decoder needs: the shown lines or the
 * character tables, and the palette where the screen has one. The tests run in a fixed order,
 * because each makes the next step's arithmetic or slicing valid. The file bytes come from a
 * separate function that reads no more than a screen file can use.
 */
#include "view/screen_file.h"

#include "core/failure.h"
#include "core/screen_geometry.h"

#include <algorithm>

namespace kavrilo {

namespace {

constexpr char HEX_DIGITS[] = "0123456789ABCDEF";

std::string hexByte(std::uint8_t value)
{
    return {'0', 'x', HEX_DIGITS[value >> 4], HEX_DIGITS[value & 0xF]};
}

std::string hexAddress(std::uint16_t address)
{
    return {'0', 'x', HEX_DIGITS[address >> 12], HEX_DIGITS[address >> 8 & 0xF], HEX_DIGITS[address >> 4 & 0xF],
            HEX_DIGITS[address & 0xF]};
}

}  // namespace

ScreenBitmap readScreenBitmap(std::span<const std::uint8_t> file, const std::string& fileName, Screen screen)
{
    // Must come first: taking the header from a shorter span would be undefined, and so would the
    // body size computed from it.
    if (file.size() < BSAVE_HEADER_BYTES) {
        fail(Message::ViewTruncatedHeader, fileName, std::to_string(file.size()) + " bytes");
    }
    const BsaveHeader header = parseBsaveHeader(file.first<BSAVE_HEADER_BYTES>());
    if (header.type != BSAVE_TYPE) {
        fail(Message::ViewNotBsave, fileName, "it is " + hexByte(header.type));
    }
    // Without this test the subtraction below would wrap round to a huge size.
    if (header.endAddress < header.startAddress) {
        fail(Message::ViewEndBelowStart, fileName);
    }
    if (header.startAddress != 0) {
        fail(Message::ViewStartNotZero, fileName);
    }
    // The end address is inclusive, hence the 1: 0 to 0xD3FF is 54272 bytes, or 212 lines of 256.
    // The wider type lets 0 to 0xFFFF give 65536 instead of 0.
    const std::size_t bodyBytes = std::size_t{header.endAddress} - header.startAddress + 1;
    const std::size_t presentBytes = file.size() - BSAVE_HEADER_BYTES;
    if (presentBytes < bodyBytes) {
        fail(Message::ViewShortBody, fileName, std::to_string(presentBytes) + " of " + std::to_string(bodyBytes) + " bytes");
    }

    // Bytes after the announced body are dropped here and do not count in the tests below.
    const std::span<const std::uint8_t> body = file.subspan(BSAVE_HEADER_BYTES, bodyBytes);

    ScreenBitmap bitmap;
    if (hasCharacterTables(screen)) {
        // The last table address must itself be in the body, so a body of exactly that many bytes
        // is one too short.
        if (bodyBytes <= SC2_LAST_ADDRESS) {
            fail(Message::ViewNoCharacterTables, fileName, "at " + hexAddress(SC2_LAST_ADDRESS));
        }
        bitmap.lines = SC2_LINES;
        bitmap.bytes.assign(body.begin(), body.begin() + SC2_LAST_ADDRESS + 1);
        bitmap.palette = unpackPaletteTable(body.subspan(SC2_PALETTE_TABLE).first<PALETTE_TABLE_BYTES>());
        return bitmap;
    }
    const std::size_t lineBytes = lineBytesOf(screen);
    // Rounded up so that a partly filled line is shown: 1000 bytes at 256 a line make 1255 / 256 =
    // 4 lines, whose last 24 bytes keep the zeros set below.
    bitmap.lines = static_cast<std::uint16_t>(std::min<std::size_t>((bodyBytes + lineBytes - 1) / lineBytes, SCREEN_LINES));
    bitmap.bytes.assign(std::size_t{bitmap.lines} * lineBytes, 0);
    const std::size_t shownBytes = std::min(bodyBytes, bitmap.bytes.size());
    std::copy_n(body.begin(), shownBytes, bitmap.bytes.begin());
    if (const std::optional<std::uint16_t> table = paletteTableAddress(screen)) {
        if (bodyBytes < *table + PALETTE_TABLE_BYTES) {
            fail(Message::ViewNoPaletteTable, fileName, "at " + hexAddress(*table));
        }
        // Taken from the body, since the bitmap is cut at the last shown line.
        bitmap.palette = unpackPaletteTable(body.subspan(*table).first<PALETTE_TABLE_BYTES>());
    }
    return bitmap;
}

std::vector<std::uint8_t> readScreenFileBytes(ByteSource& source)
{
    // The minimum is taken in 64 bits before the cast, so a very large source cannot wrap to a
    // small size.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), LONGEST_SCREEN_FILE)));
    // Shrinks the buffer to the count actually read, so no zeros pass for file content if the read
    // falls short.
    bytes.resize(source.readAt(0, bytes));
    return bytes;
}

}  // namespace kavrilo
