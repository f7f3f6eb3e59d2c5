/*
 * Decodes a ZX0 stream in one pass. unpackZx0 builds a Zx0Unpacker for a single run(), whose
 * blocks() reads the kind bits and leaves the bytes to literal() and copyFromLastOffset(), which
 * add to one output. The reader's place and the last offset carry over from block to block. The
 * first outcome other than Unpacked ends the run and is returned without data.
 */
#include "pack/zx0_unpack.h"

#include "pack/bit_reader.h"
#include "pack/unpack_output.h"

#include <optional>

namespace kavrilo {

namespace {

class Zx0Unpacker {
public:
    Zx0Unpacker(std::span<const std::uint8_t> stream, Zx0Version version, std::size_t limit)
        : reader_(stream), highCode_(zx0HighCode(version)), output_(limit)
    {
    }

    UnpackResult run()
    {
        const UnpackOutcome outcome = blocks();
        if (outcome != UnpackOutcome::Unpacked) {
            return {outcome, {}};
        }
        if (reader_.bytesLeft() != 0) {
            return {UnpackOutcome::BytesAfterEnd, {}};
        }
        return {UnpackOutcome::Unpacked, output_.take()};
    }

private:
    UnpackOutcome blocks()
    {
        bool literalNext = true;  // the first block, without its kind bit
        for (;;) {
            bool afterLiteral = false;
            if (literalNext) {
                if (const UnpackOutcome outcome = literal(); outcome != UnpackOutcome::Unpacked) {
                    return outcome;
                }
                afterLiteral = true;
            }
            // What a 0 means depends on the block before: after a literal it repeats the last
            // offset, after a copy it starts a literal, so no literal follows another. A 1 is a
            // new offset or the end in both cases.
            const bool newOffset = reader_.readBit();
            if (reader_.cutShort()) {
                return UnpackOutcome::CutShort;
            }
            if (newOffset) {
                const std::optional<std::uint32_t> high = readGamma(reader_, highCode_);
                // Tested before the code's value, so that a stream ending inside a code is told as
                // cut short, not as a bad code.
                if (reader_.cutShort()) {
                    return UnpackOutcome::CutShort;
                }
                if (!high || *high > ZX0_END_HIGH) {
                    return UnpackOutcome::BadCode;
                }
                // The end code stands in place of an offset's high part and has no low byte, so it
                // is told before one is read.
                if (*high == ZX0_END_HIGH) {
                    return UnpackOutcome::Unpacked;
                }
                const std::uint8_t low = reader_.readByte();
                lastOffset_ = zx0Offset(*high, low);
                // Bit 0 of the low byte serves as the first bit of the length code. The length is
                // coded less one: a coded 1 copies 2 bytes.
                const UnpackOutcome outcome = copyFromLastOffset(1, (low & 1) != 0);
                if (outcome != UnpackOutcome::Unpacked) {
                    return outcome;
                }
                literalNext = false;
            } else if (afterLiteral) {
                const UnpackOutcome outcome = copyFromLastOffset(0, std::nullopt);
                if (outcome != UnpackOutcome::Unpacked) {
                    return outcome;
                }
                literalNext = false;
            } else {
                literalNext = true;
            }
        }
    }

    UnpackOutcome literal()
    {
        const std::optional<std::uint32_t> length = readGamma(reader_, ZX0_LENGTH_CODE);
        if (reader_.cutShort()) {
            return UnpackOutcome::CutShort;
        }
        if (!length) {
            return UnpackOutcome::BadCode;
        }
        // The coded length may pass the end of the stream or the output's limit, so both are
        // tested at each byte.
        for (std::uint32_t i = 0; i < *length; ++i) {
            const std::uint8_t byte = reader_.readByte();
            if (reader_.cutShort()) {
                return UnpackOutcome::CutShort;
            }
            if (const UnpackOutcome outcome = output_.append(byte); outcome != UnpackOutcome::Unpacked) {
                return outcome;
            }
        }
        return UnpackOutcome::Unpacked;
    }

    // A copy from the last offset of the coded length plus lengthAdded.
    UnpackOutcome copyFromLastOffset(std::uint32_t lengthAdded, std::optional<bool> firstBit)
    {
        const std::optional<std::uint32_t> length = readGamma(reader_, ZX0_LENGTH_CODE, firstBit);
        if (reader_.cutShort()) {
            return UnpackOutcome::CutShort;
        }
        if (!length) {
            return UnpackOutcome::BadCode;
        }
        return output_.copy(lastOffset_, *length + lengthAdded);
    }

    BitReader reader_;
    GammaCode highCode_;
    UnpackOutput output_;
    std::uint32_t lastOffset_ = ZX0_FIRST_LAST_OFFSET;
};

}  // namespace

UnpackResult unpackZx0(std::span<const std::uint8_t> stream, Zx0Version version, std::size_t limit)
{
    return Zx0Unpacker(stream, version, limit).run();
}

}  // namespace kavrilo
