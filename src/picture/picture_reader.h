// PictureReader: one picture being read. Its header is parsed and tested once, when the reader
// is made; the rows follow top row first, or, where the form stores them otherwise, every pixel
// once in runs of any order.
#pragma once

#include "core/failure.h"
#include "picture/picture.h"
#include "picture/pixel_runs.h"

#include <cstdint>
#include <memory>
#include <span>

namespace kavrilo {

// The least size of the buffer that rows are read into: more than any 1- or 4-bit row and the
// word that the fast loops read past its end. Wider rows get a buffer of their own length.
inline constexpr std::uint32_t ROW_BUFFER_SIZE = 16384;

enum class PixelOrder : std::uint8_t {
    TopRowFirst,  // readSourceRow
    InRuns,       // readRuns: interlaced passes, and photos stored turned
};

class PictureReader {
public:
    virtual ~PictureReader() = default;

    virtual const Picture& picture() const = 0;

    // Called once the bytes of each row that the conversion uses are known, before any output
    // exists: whatever can be tested of the rows ahead of reading them is tested here.
    virtual void prepareRows(std::uint32_t readBytes) = 0;

    // Fills the start of rowBuffer with the whole pixels of picture row r (0 = top row) that lie
    // in its first readBytes bytes (pixelsWithin), in the picture's row form. Rows are asked for
    // in increasing order.
    virtual void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) = 0;

    virtual PixelOrder pixelOrder() const { return PixelOrder::TopRowFirst; }

    // For a form whose rows lie each at its own place in the file: another reader of the same
    // picture, prepared as this one, with buffers and reads of its own, so that threads may each
    // read their own band of rows at once (each band's rows asked for in increasing order). Null
    // where a row can only be found by reading the ones before it.
    virtual std::unique_ptr<PictureReader> bandReader() const { return nullptr; }

    // For PixelOrder::InRuns: hands every pixel of the picture to sink once, in the picture's row
    // form, and tests the rest of the file as the last row of readSourceRow would.
    virtual void readRuns(PixelRunSink&) { fail(Message::Unreachable); }
};

}  // namespace kavrilo
