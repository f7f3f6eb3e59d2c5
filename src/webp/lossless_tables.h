// What libwebp holds beside the pixels while it decodes a lossless bitstream (a VP8L chunk, or the
// alpha plane of an ALPH chunk): the images of its transforms and of its entropy codes, and the
// tables of its groups of prefix codes, of which a few hundred kilobytes of bitstream can ask for
// 65536 of 20 KB each. It is read from the bitstream, least significant bit first, as far as the
// start of the groups' own codes:
//   transforms: while a 1 bit, a 2-bit type, each type at most once: 0 predictor and 1 colour
//     transform (3 bits of block size log - 2, then their image of one pixel a block), 2 subtract
//     green (nothing more), 3 colour indexing (8 bits of colours - 1, then their image of that
//     many pixels; 16 colours or fewer pack 2, 4 or 8 pixels into one, which narrows every width
//     that follows);
//   the colour cache: a bit, then 4 bits of its size log, 1 to 11;
//   meta prefix codes: a bit, then 3 bits of block size log - 2 and the entropy image of one pixel
//     a block, whose red and green hold the block's group number; without them, one group;
//   then the five prefix codes of every group.
// A transform's or the entropy image is stored as the colour-cache bits, one group of five prefix
// codes (green with the 24 length prefixes and the cache entries, red, blue, alpha, and 40
// distance prefixes), then its pixels: a green symbol below 256 is a literal, followed by its red,
// blue and alpha; below 280 a copy of earlier pixels, whose length and distance are each a prefix
// symbol and extra bits; above, an entry of the cache. A prefix code is simple (a 1 bit, then one
// or two symbols of 1 or 8 bits), or has its code lengths coded by a code of 19 length symbols.
#pragma once

#include <cstdint>
#include <span>

namespace kavrilo {

// The bytes that libwebp takes for the transforms' and entropy images and the group tables of an
// image stream of that size, at most: the groups are counted as the largest group number that
// the entropy image's red and green codes can spell, plus one. Fails with "File read error."
// where the bitstream is damaged or ends before the groups' codes, which libwebp refuses too.
std::uint64_t losslessTableBytes(std::span<const std::uint8_t> imageStream, std::uint32_t width, std::uint32_t height);

}  // namespace kavrilo
