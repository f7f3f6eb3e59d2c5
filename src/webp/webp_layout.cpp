/*
 * Walks a WebP file's chunks by their headers and notes where the image, the first frame and the
 * EXIF block lie, without loading their data. readWebpLayout works on the file and fails on
 * damage; chunkData searches chunks already in memory and answers damage with an empty span. Both
 * advance by the same rule, header, data, then padding to an even size.
 */
#include "webp/webp_layout.h"

#include "core/failure.h"
#include "core/little_endian.h"

#include <array>
#include <cstring>

namespace kavrilo {

namespace {

constexpr std::uint64_t RIFF_HEADER_BYTES = 12;
constexpr std::uint64_t CHUNK_HEADER_BYTES = 8;
constexpr std::uint64_t CANVAS_BYTES = 10;
constexpr std::uint64_t FRAME_HEADER_BYTES = 16;
constexpr std::uint8_t ANIMATION_FLAG = 0x02;
constexpr std::uint8_t EXIF_FLAG = 0x08;

template <std::size_t N>
std::array<std::uint8_t, N> readExactly(ByteSource& input, std::uint64_t offset)
{
    std::array<std::uint8_t, N> bytes{};
    readExactly(input, offset, bytes);
    return bytes;
}

bool isType(const std::uint8_t* header, const char* type)
{
    return std::memcmp(header, type, 4) == 0;
}

}  // namespace

WebpLayout readWebpLayout(ByteSource& input)
{
    const auto riff = readExactly<RIFF_HEADER_BYTES>(input, 0);
    // The stored size leaves out the 8 bytes up to and including itself: 100 means that the file
    // ends at 108. Bytes beyond that are ignored.
    const std::uint64_t end = CHUNK_HEADER_BYTES + littleEndian(riff.data() + 4, 4);
    if (end > input.size()) {
        fail(Message::FileReadError);
    }
    WebpLayout layout;
    layout.image = ByteRange{0, end};
    layout.imageChunks = RIFF_HEADER_BYTES;
    bool extended = false;
    bool exifFlagged = false;
    bool frameFound = false;
    for (std::uint64_t at = RIFF_HEADER_BYTES; at < end;) {
        if (end - at < CHUNK_HEADER_BYTES) {
            fail(Message::FileReadError);
        }
        const auto header = readExactly<CHUNK_HEADER_BYTES>(input, at);
        const std::uint64_t data = at + CHUNK_HEADER_BYTES;
        const std::uint64_t size = littleEndian(header.data() + 4, 4);
        // Compared with the room left, which cannot wrap because the header was just found to fit.
        if (size > end - data) {
            fail(Message::FileReadError);
        }
        // Accepted only as the very first chunk, so the animation flag is settled before any ANMF
        // chunk is met.
        if (at == RIFF_HEADER_BYTES && isType(header.data(), "VP8X") && size >= CANVAS_BYTES) {
            const auto canvas = readExactly<CANVAS_BYTES>(input, data);
            extended = true;
            layout.animated = (canvas[0] & ANIMATION_FLAG) != 0;
            exifFlagged = (canvas[0] & EXIF_FLAG) != 0;
            layout.canvasWidth = 1 + littleEndian(canvas.data() + 4, 3);
            layout.canvasHeight = 1 + littleEndian(canvas.data() + 7, 3);
        } else if (isType(header.data(), "ANMF") && !frameFound && size >= FRAME_HEADER_BYTES) {
            const auto frame = readExactly<FRAME_HEADER_BYTES>(input, data);
            frameFound = true;
            layout.frame = FrameArea{2 * littleEndian(frame.data(), 3), 2 * littleEndian(frame.data() + 3, 3),
                                     1 + littleEndian(frame.data() + 6, 3), 1 + littleEndian(frame.data() + 9, 3)};
            if (layout.animated) {
                // The range starts behind the frame's header, so the frame's own chunks begin at
                // its offset 0.
                layout.image = ByteRange{data + FRAME_HEADER_BYTES, size - FRAME_HEADER_BYTES};
                layout.imageChunks = 0;
            }
        } else if (isType(header.data(), "EXIF") && layout.exif.size == 0) {
            layout.exif = ByteRange{data, size};
        }
        // Data of 5 bytes at 20 puts the next chunk at 26. If the last padding byte is missing,
        // this lands one past the end, and the loop simply stops.
        at = data + size + (size & 1);
        const bool imageKnown = !layout.animated || frameFound;
        // A still picture without the EXIF flag stops after its first chunk; a flagged file
        // without an EXIF chunk is walked to its end.
        if (imageKnown && (!exifFlagged || layout.exif.size != 0)) {
            break;
        }
    }
    if (layout.animated && !frameFound) {
        fail(Message::FileReadError);
    }
    if (!extended) {
        layout.exif = ByteRange{};  // a simple file holds its picture and nothing else
    }
    return layout;
}

std::span<const std::uint8_t> chunkData(std::span<const std::uint8_t> chunks, const char* type)
{
    // Padding can carry the position one past the end, so that is tested before the subtraction,
    // which would otherwise wrap to a huge number.
    for (std::uint64_t at = 0; at <= chunks.size() && chunks.size() - at >= CHUNK_HEADER_BYTES;) {
        const std::uint64_t data = at + CHUNK_HEADER_BYTES;
        const std::uint64_t size = littleEndian(chunks.data() + at + 4, 4);
        if (size > chunks.size() - data) {
            break;
        }
        if (isType(chunks.data() + at, type)) {
            // A view into the caller's bytes, without the padding; nothing is copied.
            return chunks.subspan(data, size);
        }
        at = data + size + (size & 1);
    }
    return {};
}

}  // namespace kavrilo
