#include "view/screen_file.h"

#include "core/failure.h"
#include "core/screen_geometry.h"

#include <algorithm>

namespace kavrilo {

namespace {

std::string hexByte(std::uint8_t value)
{
    constexpr char DIGITS[] = "0123456789ABCDEF";
    return {'0', 'x', DIGITS[value >> 4], DIGITS[value & 0xF]};
}

}  // namespace

ScreenBitmap readScreenBitmap(std::span<const std::uint8_t> file, const std::string& fileName)
{
    if (file.size() < BSAVE_HEADER_BYTES) {
        fail(Message::ViewTruncatedHeader, fileName, std::to_string(file.size()) + " bytes");
    }
    const BsaveHeader header = parseBsaveHeader(file.first<BSAVE_HEADER_BYTES>());
    if (header.type != BSAVE_TYPE) {
        fail(Message::ViewNotBsave, fileName, "it is " + hexByte(header.type));
    }
    if (header.endAddress < header.startAddress) {
        fail(Message::ViewEndBelowStart, fileName);
    }
    if (header.startAddress != 0) {
        fail(Message::ViewStartNotZero, fileName);
    }
    const std::size_t bodyBytes = std::size_t{header.endAddress} - header.startAddress + 1;
    const std::size_t presentBytes = file.size() - BSAVE_HEADER_BYTES;
    if (presentBytes < bodyBytes) {
        fail(Message::ViewShortBody, fileName,
                        std::to_string(presentBytes) + " of " + std::to_string(bodyBytes) + " bytes");
    }

    ScreenBitmap bitmap;
    bitmap.lines = static_cast<std::uint16_t>(
        std::min<std::size_t>((bodyBytes + LINE_BYTES - 1) / LINE_BYTES, SCREEN_LINES));
    bitmap.bytes.assign(std::size_t{bitmap.lines} * LINE_BYTES, 0);
    const std::size_t shownBytes = std::min(bodyBytes, bitmap.bytes.size());
    std::copy_n(file.begin() + BSAVE_HEADER_BYTES, shownBytes, bitmap.bytes.begin());
    return bitmap;
}

std::vector<std::uint8_t> readScreenFileBytes(ByteSource& source)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::min<std::uint64_t>(source.size(), LONGEST_SCREEN_FILE)));
    bytes.resize(source.readAt(0, bytes));
    return bytes;
}

}  // namespace kavrilo
