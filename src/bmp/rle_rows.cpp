#include "bmp/rle_rows.h"

#include "core/failure.h"
#include "picture/picture.h"

#include <algorithm>
#include <array>

namespace kavrilo {

namespace {

constexpr std::uint8_t END_OF_LINE = 0;
constexpr std::uint8_t END_OF_PICTURE = 1;
constexpr std::uint8_t DELTA = 2;

// Reads the stream forward through a small window, so that a walk costs one read per few
// thousand bytes rather than one per command.
class StreamCursor {
public:
    StreamCursor(ByteSource& input, std::uint64_t offset) : input_(input), windowStart_(offset), offset_(offset) {}

    // False at the end of the data.
    bool next(std::uint8_t& byte)
    {
        if (offset_ - windowStart_ >= windowLength_) {
            windowStart_ = offset_;
            windowLength_ = input_.readAt(offset_, window_);
            if (windowLength_ == 0) {
                return false;
            }
        }
        byte = window_[static_cast<std::size_t>(offset_ - windowStart_)];
        ++offset_;
        return true;
    }

    std::uint64_t offset() const { return offset_; }

private:
    ByteSource& input_;
    std::array<std::uint8_t, 4096> window_{};
    std::uint64_t windowStart_;
    std::size_t windowLength_ = 0;
    std::uint64_t offset_;
};

enum class WalkStep { NextRow, EndOfPicture, Damaged };

// The walk through the commands, from a given row start on. Pixels are laid into `row` as an
// uncompressed row of the same depth, as far as it reaches; with an empty row they are only
// tested against the picture's bounds.
class RleWalk {
public:
    RleWalk(ByteSource& input, const BmpImage& image, const RleRowStart& start, std::uint32_t storedRow,
            std::span<std::uint8_t> row)
        : image_(image), cursor_(input, start.offset), row_(row), x_(start.x), storedRow_(storedRow)
    {
    }

    // Runs commands until the walk moves on to another stored row, the picture ends, or the
    // stream proves damaged.
    WalkStep toNextRow()
    {
        for (;;) {
            std::uint8_t count = 0;
            std::uint8_t value = 0;
            if (!cursor_.next(count)) {
                return everyPixelReached() ? WalkStep::EndOfPicture : WalkStep::Damaged;
            }
            if (!cursor_.next(value)) {
                return WalkStep::Damaged;
            }
            if (count > 0) {
                if (!encodedRun(count, value)) {
                    return WalkStep::Damaged;
                }
                continue;
            }
            switch (value) {
            case END_OF_LINE:
                if (storedRow_ >= image_.sizeY) {
                    return WalkStep::Damaged;
                }
                ++storedRow_;
                x_ = 0;
                return WalkStep::NextRow;
            case END_OF_PICTURE:
                return WalkStep::EndOfPicture;
            case DELTA: {
                std::uint8_t right = 0;
                std::uint8_t down = 0;
                if (!cursor_.next(right) || !cursor_.next(down) || x_ + right > image_.sizeX ||
                    storedRow_ + down > image_.sizeY) {
                    return WalkStep::Damaged;
                }
                x_ += right;
                storedRow_ += down;
                if (down > 0) {
                    return WalkStep::NextRow;
                }
                break;
            }
            default:
                if (!absoluteRun(value)) {
                    return WalkStep::Damaged;
                }
            }
        }
    }

    RleRowStart position() const { return RleRowStart{cursor_.offset(), x_, true}; }
    std::uint32_t storedRow() const { return storedRow_; }

private:
    // The stream may end without its end of picture once the last pixel is reached.
    bool everyPixelReached() const
    {
        return storedRow_ == image_.sizeY || (storedRow_ + 1 == image_.sizeY && x_ == image_.sizeX);
    }

    // Encoders that pad each row to its stored length write runs that reach past the row's end,
    // whose pixels past the end are dropped; a run past the last row is damage.
    bool inPicture() const { return storedRow_ < image_.sizeY; }
    std::uint32_t pixelsInRow(std::uint32_t count) const { return std::min(count, image_.sizeX - x_); }

    // Pixel i of a run whose indexes come in `byte`: the whole byte in RLE8; in RLE4 its high
    // nibble for even i and its low nibble for odd i.
    std::uint8_t indexIn(std::uint8_t byte, std::uint32_t i) const
    {
        if (image_.bitCount == 8) {
            return byte;
        }
        return static_cast<std::uint8_t>(i % 2 == 0 ? byte >> 4 : byte & 0x0F);
    }

    bool encodedRun(std::uint8_t count, std::uint8_t value)
    {
        if (!inPicture()) {
            return false;
        }
        const std::uint32_t kept = pixelsInRow(count);
        if (row_.empty()) {  // the walk that only tests the stream
            x_ += kept;
            return true;
        }
        for (std::uint32_t i = 0; i < kept; ++i) {
            put(indexIn(value, i));
        }
        return true;
    }

    bool absoluteRun(std::uint8_t count)
    {
        if (!inPicture()) {
            return false;
        }
        const std::uint32_t kept = pixelsInRow(count);
        std::uint8_t byte = 0;
        for (std::uint32_t i = 0; i < count; ++i) {
            if ((image_.bitCount == 8 || i % 2 == 0) && !cursor_.next(byte)) {
                return false;
            }
            if (i < kept) {
                put(indexIn(byte, i));
            }
        }
        const std::uint32_t bytes = packedRowBytes(count, image_.bitCount);
        std::uint8_t padding = 0;
        return bytes % 2 == 0 || cursor_.next(padding);
    }

    void put(std::uint8_t index)
    {
        const std::uint32_t x = x_++;
        if (image_.bitCount == 8) {
            if (x < row_.size()) {
                row_[x] = static_cast<std::uint8_t>(index);
            }
        } else if (x / 2 < row_.size()) {
            const int shift = x % 2 == 0 ? 4 : 0;
            row_[x / 2] = static_cast<std::uint8_t>((row_[x / 2] & ~(0x0F << shift)) | index << shift);
        }
    }

    const BmpImage& image_;
    StreamCursor cursor_;
    std::span<std::uint8_t> row_;
    std::uint32_t x_;
    std::uint32_t storedRow_;
};

}  // namespace

RleRowStarts indexRleRows(ByteSource& input, const BmpImage& image)
{
    RleRowStarts starts(image.sizeY);
    RleWalk walk(input, image, RleRowStart{image.dataOffset, 0, true}, 0, {});
    starts[0] = walk.position();
    for (;;) {
        switch (walk.toNextRow()) {
        case WalkStep::Damaged:
            fail(Message::FileReadError);
        case WalkStep::EndOfPicture:
            return starts;
        case WalkStep::NextRow:
            if (walk.storedRow() < image.sizeY) {
                starts[walk.storedRow()] = walk.position();
            }
            break;
        }
    }
}

void readRleRow(ByteSource& input, const BmpImage& image, const RleRowStarts& rowStarts, std::uint32_t r,
                std::span<std::uint8_t> row)
{
    std::fill(row.begin(), row.end(), std::uint8_t{0});
    const std::uint32_t storedRow = storedRowIndex(image, r);
    const RleRowStart& start = rowStarts[storedRow];
    if (start.reached && RleWalk(input, image, start, storedRow, row).toNextRow() == WalkStep::Damaged) {
        fail(Message::FileReadError);
    }
}

}  // namespace kavrilo
