// The orientation tag of a photo's EXIF block, wherever the form keeps the block: a JPEG's APP1
// segment (after "Exif\0\0"), a PNG's eXIf chunk, a WebP's EXIF chunk (with or without that
// prefix). The block is a TIFF structure:
//   0  byte order: "II" (little-endian) or "MM" (big-endian), then 42 in that order
//   4  offset of IFD0 from the start of the block, 32 bits
//   IFD0: a 16-bit count of entries, then 12 bytes an entry: tag (16 bits), type (16), count
//   (32), value (32; a 16-bit value sits in its first two bytes)
// The orientation is entry 0x0112 of IFD0, type SHORT (3), count 1. Every offset comes from the
// file, so each one is tested against the block before it is followed.
#pragma once

#include "picture/orientation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace kavrilo {

// What a JPEG's APP1 segment holding EXIF starts with, and some WebP EXIF chunks too.
inline constexpr std::array<std::uint8_t, 6> EXIF_PREFIX{'E', 'x', 'i', 'f', 0, 0};

// An EXIF block holds its orientation near the start, and a JPEG segment holds at most 65533
// bytes of it; a longer block (a PNG or WebP chunk) is read no further than this.
inline constexpr std::size_t EXIF_BYTES_READ = 65536;

// An orientation that the block does not hold, or holds damaged, leaves the picture as stored.
Orientation exifOrientation(std::span<const std::uint8_t> block);

}  // namespace kavrilo
