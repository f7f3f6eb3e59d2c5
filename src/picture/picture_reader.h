// PictureReader: one picture being read. Its header is parsed and tested once, when the reader
// is made; the rows follow top row first.
#pragma once

#include "picture/picture.h"

#include <cstdint>
#include <span>

namespace kavrilo {

// The least size of the buffer that rows are read into: more than any 1- or 4-bit row and the
// word that the fast loops read past its end. Wider rows get a buffer of their own length.
inline constexpr std::uint32_t ROW_BUFFER_SIZE = 16384;

class PictureReader {
public:
    virtual ~PictureReader() = default;

    virtual const Picture& picture() const = 0;

    // Called once the bytes of each row that the conversion uses are known, before any output
    // exists: whatever can be tested of the rows ahead of reading them is tested here.
    virtual void prepareRows(std::uint32_t readBytes) = 0;

    // Fills the start of rowBuffer with the first readBytes bytes of picture row r (0 = top row)
    // in the picture's row form. Rows are asked for in increasing order.
    virtual void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) = 0;
};

}  // namespace kavrilo
