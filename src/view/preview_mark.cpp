/*
 * Puts a fixed text chunk into a PNG, right behind its header chunk, and later finds that chunk
 * from the first bytes of a file alone. Both sides share the same type and data constants, so a
 * change to the text makes previews written before it unrecognisable.
 */
#include "view/preview_mark.h"

#include "core/little_endian.h"
#include "picture/picture_signatures.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <zlib.h>

namespace kavrilo {

namespace {

constexpr std::size_t LENGTH_BYTES = 4;
constexpr std::size_t TYPE_BYTES = 4;
constexpr std::size_t CRC_BYTES = 4;
// 8 + 4 + 4 + 13 + 4 = 33, the 13 being the header chunk's data. The mark's chunk takes 33 bytes
// more and so ends at 66.
constexpr std::size_t IHDR_END = PNG_SIGNATURE.size() + LENGTH_BYTES + TYPE_BYTES + 13 + CRC_BYTES;

constexpr std::string_view IDAT = "IDAT";
constexpr std::string_view MARK_TYPE = "tEXt";
// The length is given because the text holds a zero byte, where a plain literal would end: 9 bytes
// with the zero, then 12.
constexpr std::string_view MARK_DATA{"Software\0kavrilo-view", 21};

static_assert(PREVIEW_MARK_END == IHDR_END + LENGTH_BYTES + TYPE_BYTES + MARK_DATA.size() + CRC_BYTES);

void put32be(std::span<std::uint8_t, 4> bytes, std::uint32_t value)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<std::uint8_t>(value >> (24 - 8 * i));
    }
}

bool holds(std::span<const std::uint8_t> bytes, std::string_view text)
{
    return bytes.size() == text.size() && std::equal(bytes.begin(), bytes.end(), text.begin());
}

}  // namespace

std::vector<std::uint8_t> withPreviewMark(std::vector<std::uint8_t> png)
{
    std::array<std::uint8_t, LENGTH_BYTES + TYPE_BYTES + MARK_DATA.size() + CRC_BYTES> chunk{};
    put32be(std::span(chunk).first<LENGTH_BYTES>(), static_cast<std::uint32_t>(MARK_DATA.size()));
    std::copy(MARK_TYPE.begin(), MARK_TYPE.end(), chunk.begin() + LENGTH_BYTES);
    std::copy(MARK_DATA.begin(), MARK_DATA.end(), chunk.begin() + LENGTH_BYTES + TYPE_BYTES);
    // A PNG chunk's CRC covers its type and data but not its length.
    const auto crc = crc32(0, chunk.data() + LENGTH_BYTES, static_cast<uInt>(TYPE_BYTES + MARK_DATA.size()));
    put32be(std::span(chunk).last<CRC_BYTES>(), static_cast<std::uint32_t>(crc));
    png.insert(png.begin() + IHDR_END, chunk.begin(), chunk.end());
    return png;
}

bool hasPreviewMark(std::span<const std::uint8_t> start)
{
    if (!bytesAt(start, 0, PNG_SIGNATURE)) {
        return false;
    }
    // Every chunk read lies within the start, so at never passes its end by more than a CRC.
    std::size_t at = PNG_SIGNATURE.size();
    while (at + LENGTH_BYTES + TYPE_BYTES <= start.size()) {
        const std::uint32_t length = bigEndian(start.subspan(at).data(), 4);
        const std::span<const std::uint8_t> type = start.subspan(at + LENGTH_BYTES, TYPE_BYTES);
        const std::size_t dataAt = at + LENGTH_BYTES + TYPE_BYTES;
        // The length comes from the file and may be anything, so it is compared with what is left
        // rather than added to dataAt. A chunk cut off by the end of the start ends the search, as
        // does the image data.
        if (holds(type, IDAT) || length > start.size() - dataAt) {
            return false;
        }
        if (holds(type, MARK_TYPE) && holds(start.subspan(dataAt, length), MARK_DATA)) {
            return true;
        }
        at = dataAt + length + CRC_BYTES;
    }
    return false;
}

}  // namespace kavrilo
