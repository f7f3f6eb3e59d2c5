// The mark that the previewer puts on every PNG it writes, by which it tells an earlier preview,
// the one file it replaces, from every other file, a PNG of the user's among them:
//
//   signature  89 50 4E 47 0D 0A 1A 0A
//   chunk      length (32 bits, big-endian, of the data alone), type (4 letters), data, and the
//              CRC-32 of type and data
//   IHDR       the first chunk, 13 bytes of data
//   tEXt       the mark: keyword "Software", a 0 byte, text "kavrilo-view"; put right after IHDR
//   IDAT       the pixels: a mark counts only in a chunk before the first of them
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kavrilo {

// Where the mark ends in a marked PNG: a replaced file's start must reach this far to show it.
inline constexpr std::size_t PREVIEW_MARK_END = 8 + 25 + 12 + 21;

// The PNG with the mark after its IHDR chunk.
std::vector<std::uint8_t> withPreviewMark(std::vector<std::uint8_t> png);

// Whether the start of a file is a PNG whose chunks, read up to the first IDAT or to the end of
// the start, hold the mark; a chunk that runs past the start ends the search.
bool hasPreviewMark(std::span<const std::uint8_t> start);

}  // namespace kavrilo
