/*
 * Decodes a stream block by block into a bounded output and turns the first problem met into an
 * outcome. blocks() reads the mode and the first byte, then calls block() until the end code sets
 * ended_, and endOfStream() checks what remains. unpackPletter strips the length in front before
 * this and compares it afterwards; on failure it returns no bytes, even if some were decoded.
 */
#include "pack/pletter_unpack.h"

#include "pack/bit_reader.h"
#include "pack/unpack_output.h"

#include <optional>

namespace kavrilo {

namespace {

class PletterUnpacker {
public:
    PletterUnpacker(std::span<const std::uint8_t> stream, std::size_t limit) : reader_(stream), output_(limit) {}

    UnpackOutcome blocks()
    {
        mode_ = reader_.readBits(PLETTER_MODE_BITS) + 1;
        const std::uint8_t first = reader_.readByte();
        if (reader_.cutShort()) {
            return UnpackOutcome::CutShort;
        }
        // Three bits give modes 1 to 8, of which 7 and 8 have no meaning in the format.
        if (mode_ > PLETTER_MODES) {
            return UnpackOutcome::BadCode;
        }
        if (const UnpackOutcome outcome = output_.append(first); outcome != UnpackOutcome::Unpacked) {
            return outcome;
        }
        while (!ended_) {
            if (const UnpackOutcome outcome = block(); outcome != UnpackOutcome::Unpacked) {
                return outcome;
            }
        }
        return endOfStream();
    }

    std::vector<std::uint8_t> take() { return output_.take(); }
    std::size_t size() const { return output_.size(); }

private:
    UnpackOutcome block()
    {
        const bool copy = reader_.readBit();
        if (!copy) {
            const std::uint8_t byte = reader_.readByte();
            return reader_.cutShort() ? UnpackOutcome::CutShort : output_.append(byte);
        }
        const std::optional<std::uint32_t> lengthLess1 = readGamma(reader_, PLETTER_LENGTH_CODE);
        // Must come before the test for the end code, so that a stream running out inside a length
        // is reported as cut short.
        if (reader_.cutShort()) {
            return UnpackOutcome::CutShort;
        }
        if (!lengthLess1) {
            ended_ = true;
            return UnpackOutcome::Unpacked;
        }
        const std::uint8_t c = reader_.readByte();
        std::uint32_t offset = c + 1u;
        if (c >= PLETTER_NEAR_OFFSETS && mode_ > 1) {
            // In mode 2, c = 171 and t = 1 give 43 + 128 + 129 = 300; in mode 1 the same c is
            // simply offset 172.
            offset = pletterFarOffset(c, reader_.readBits(mode_));
        }
        // One check covers both c and the extra bits, before the offset is used.
        if (reader_.cutShort()) {
            return UnpackOutcome::CutShort;
        }
        return output_.copy(offset, *lengthLess1 + 1);
    }

    // The packer's last 1, in what is left of the bit byte or in one byte more.
    UnpackOutcome endOfStream()
    {
        // The bit's value is not tested. With no bits left over, exactly one remaining byte is
        // taken as its bit byte; more than one is reported as bytes after the end.
        if (reader_.bitsLeftInByte() || reader_.bytesLeft() == 1) {
            reader_.readBit();
        }
        return reader_.bytesLeft() == 0 ? UnpackOutcome::Unpacked : UnpackOutcome::BytesAfterEnd;
    }

    BitReader reader_;
    UnpackOutput output_;
    std::uint32_t mode_ = 0;
    bool ended_ = false;
};

std::uint32_t lengthInFront(std::span<const std::uint8_t> stream)
{
    return stream[0] | static_cast<std::uint32_t>(stream[1]) << 8;
}

}  // namespace

UnpackResult unpackPletter(std::span<const std::uint8_t> stream, PletterLength length, std::size_t limit)
{
    const std::size_t front = length == PletterLength::InFront ? 2 : 0;
    // Checked first because both subspan and lengthInFront need these two bytes to exist.
    if (stream.size() < front) {
        return {UnpackOutcome::CutShort, {}};
    }
    PletterUnpacker unpacker(stream.subspan(front), limit);
    if (const UnpackOutcome outcome = unpacker.blocks(); outcome != UnpackOutcome::Unpacked) {
        return {outcome, {}};
    }
    // Only the low 16 bits can be compared: an output of 65,541 bytes agrees with a stored length
    // of 5.
    if (front != 0 && (unpacker.size() & 0xFFFF) != lengthInFront(stream)) {
        return {UnpackOutcome::LengthMismatch, {}};
    }
    return {UnpackOutcome::Unpacked, unpacker.take()};
}

}  // namespace kavrilo
