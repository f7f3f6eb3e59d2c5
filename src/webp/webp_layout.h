// The RIFF container of a WebP file, walked chunk by chunk to find what the reader needs before it
// decodes anything:
//   0  "RIFF", the 32-bit little-endian size of what follows, "WEBP"
//   12 chunks: a four-character type, a 32-bit little-endian size, the data, and one byte of
//      padding after data of odd size
// A simple file holds one "VP8 " (lossy) or "VP8L" (lossless) chunk. An extended one starts with
// "VP8X": flags (0x02 animation, 0x08 EXIF), 3 reserved bytes, the canvas width - 1 and height - 1
// in 24 bits each; then a still picture's "ALPH" and "VP8 " or its "VP8L", or the frames of an
// animation, each an "ANMF" chunk: x / 2, y / 2, width - 1, height - 1, duration (24 bits each),
// a flags byte, and the frame's own chunks. An "EXIF" chunk holds the EXIF block.
// Only the chunk headers, the fields of VP8X and the header of the first ANMF frame are read, and
// the walk stops once nothing more is needed.
#pragma once

#include "io/byte_source.h"
#include "picture/frame_area.h"

#include <cstdint>
#include <span>

namespace kavrilo {

struct ByteRange {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

struct WebpLayout {
    // What libwebp decodes: the whole file for a still picture, the chunks of the first frame
    // (its "ALPH" and "VP8 ", or "VP8L") for an animation.
    ByteRange image;
    std::uint64_t imageChunks = 0;  // where the image's chunks start within it
    bool animated = false;
    // An animation's canvas and where its first frame lies on it.
    std::uint32_t canvasWidth = 0;
    std::uint32_t canvasHeight = 0;
    FrameArea frame;
    ByteRange exif;  // size 0 when there is none
};

// Fails with "File read error." when the container is damaged or cut short: a chunk reaching past
// the RIFF size or the end of the file, an animation without a frame. The chunks themselves are
// left to libwebp.
WebpLayout readWebpLayout(ByteSource& input);

// The data of the first chunk of that type among the chunks that follow one another in `chunks`;
// empty when there is none, or the chunks end before it.
std::span<const std::uint8_t> chunkData(std::span<const std::uint8_t> chunks, const char* type);

}  // namespace kavrilo
