/*
 * Steps from chunk to chunk by their lengths, running each one's type and data through a CRC in
 * blocks of bounded size, and keeps the start of one eXIf chunk on the way. The walk ends only at
 * IEND or by a failure.
 */
#include "png/png_chunks.h"

#include "core/failure.h"
#include "core/little_endian.h"
#include "picture/exif_orientation.h"
#include "picture/picture_signatures.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <libdeflate.h>
#include <span>

namespace kavrilo {

namespace {

constexpr std::size_t WALK_BLOCK_BYTES = 256 * 1024;
constexpr std::uint32_t MAX_CHUNK_LENGTH = 0x7FFFFFFF;
constexpr std::uint32_t CHUNK_HEADER_BYTES = 8;  // length and type
constexpr std::uint32_t CRC_BYTES = 4;

bool isType(const std::uint8_t* type, const char* name)
{
    return std::memcmp(type, name, 4) == 0;
}

}  // namespace

PngChunks walkPngChunks(ByteSource& input)
{
    PngChunks chunks;
    std::vector<std::uint8_t> block(WALK_BLOCK_BYTES);
    bool pixelsSeen = false;
    for (std::uint64_t at = PNG_SIGNATURE.size();;) {
        std::array<std::uint8_t, CHUNK_HEADER_BYTES> header{};
        readExactly(input, at, header);
        const std::uint32_t length = bigEndian(header.data(), 4);
        if (length > MAX_CHUNK_LENGTH) {
            fail(Message::FileReadError);
        }
        const std::uint8_t* type = header.data() + 4;
        // Settled before the data is read, as the block is reused for each piece. An eXIf chunk
        // that was damaged or empty leaves chunks.exif empty, so a later one may still be taken.
        const bool exifWanted = isType(type, "eXIf") && !pixelsSeen && chunks.exif.empty();
        std::vector<std::uint8_t> exif;
        // libdeflate's CRC runs several times as fast as zlib's, and in /M1 the walk over the whole
        // file costs more than decoding the rows kept.
        std::uint32_t crc = libdeflate_crc32(0, type, 4);
        for (std::uint32_t done = 0; done < length;) {
            const auto piece = static_cast<std::uint32_t>(std::min<std::size_t>(block.size(), length - done));
            readExactly(input, at + CHUNK_HEADER_BYTES + done, std::span(block).first(piece));
            crc = libdeflate_crc32(crc, block.data(), piece);
            if (exifWanted) {
                // Falls to 0 once EXIF_BYTES_READ bytes are held, while the CRC still runs over
                // the rest.
                const std::size_t kept = std::min<std::size_t>(piece, EXIF_BYTES_READ - exif.size());
                exif.insert(exif.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(kept));
            }
            done += piece;
        }
        std::array<std::uint8_t, CRC_BYTES> stored{};
        readExactly(input, at + CHUNK_HEADER_BYTES + length, stored);
        const bool intact = bigEndian(stored.data(), 4) == crc;
        // Bit 0x20 tells ASCII case: 'I' (0x49) lacks it and is critical, 'e' (0x65) has it.
        const bool critical = (type[0] & 0x20) == 0;
        if (!intact && critical) {
            fail(Message::FileReadError);
        }
        // Tested after the CRC, so a damaged IEND fails instead of ending the walk.
        if (isType(type, "IEND")) {
            return chunks;
        }
        pixelsSeen = pixelsSeen || isType(type, "IDAT");
        if (exifWanted && intact) {
            chunks.exif = std::move(exif);
        }
        // Added in 64 bits, since chunks together may pass 4 GiB. An IHDR of 13 data bytes moves
        // the offset from 8 to 33.
        at += CHUNK_HEADER_BYTES + std::uint64_t{length} + CRC_BYTES;
    }
}

}  // namespace kavrilo
