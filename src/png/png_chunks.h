// The chunks of a PNG file, walked from the signature to IEND before libpng reads anything, so
// that a file whose end is missing or damaged is refused even when the conversion needs only its
// first rows:
//   8 bytes of signature, then chunks: a 32-bit big-endian length (below 2^31), a four-letter
//   type, the data, and the CRC-32 of the type and the data; IEND, empty, is the last.
// A type whose first letter is upper-case is critical (IHDR, PLTE, IDAT, IEND): a wrong CRC there
// is damage, while in an ancillary chunk it only drops that chunk, as libpng does. Whatever
// follows IEND is not read, and the chunks after the pixels (an animation's frames, text) are
// only walked, like every other chunk but eXIf.
#pragma once

#include "io/byte_source.h"

#include <cstdint>
#include <vector>

namespace kavrilo {

struct PngChunks {
    // The first EXIF_BYTES_READ bytes of the first whole eXIf chunk before the first IDAT; empty
    // when there is none. libpng is given none of the ancillary chunks, so this is all that any
    // eXIf costs, whatever its length.
    std::vector<std::uint8_t> exif;
};

// Fails with "File read error." when the file ends before IEND's CRC, when a length is 2^31 or
// more, or when a critical chunk's CRC is wrong.
PngChunks walkPngChunks(ByteSource& input);

}  // namespace kavrilo
