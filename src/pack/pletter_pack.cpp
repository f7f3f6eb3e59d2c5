/*
 * Writes the parse chosen by parsePletter as a stream: the optional length, the mode, the raw
 * first byte, the blocks in order and the end code. Blocks hold no data, so a running position,
 * advanced by each block's length, finds the literal bytes.
 */
#include "pack/pletter_pack.h"

#include "pack/bit_writer.h"
#include "pack/pletter_parser.h"

namespace kavrilo {

namespace {

void writeCopy(BitWriter& writer, const PletterBlock& block, unsigned mode)
{
    writer.writeBit(true);
    // Copies are at least 2 bytes long, so the coded value is at least 1, the smallest a gamma
    // code can hold.
    writeGamma(writer, block.length - 1, PLETTER_LENGTH_CODE);
    if (pletterExtraBits(block.offset, mode) == 0) {
        writer.writeByte(static_cast<std::uint8_t>(block.offset - 1));
        return;
    }
    // Offset 300 in mode 2: 300 - 129 = 171, so c = 128 + 171 % 128 = 171 and t = 171 / 128 = 1.
    writer.writeByte(pletterFarByte(block.offset));
    writer.writeBits(pletterFarBits(block.offset), mode);
}

}  // namespace

PackResult packPletter(std::span<const std::uint8_t> data, PletterLength length)
{
    if (data.empty()) {
        return {PackOutcome::EmptyInput, {}};
    }
    const PletterParse parse = parsePletter(data);
    BitWriter writer;
    if (length == PletterLength::InFront) {
        writer.writeByte(static_cast<std::uint8_t>(data.size()));
        writer.writeByte(static_cast<std::uint8_t>(data.size() >> 8));
    }
    writer.writeBits(parse.mode - 1, PLETTER_MODE_BITS);
    writer.writeByte(data[0]);
    std::size_t position = 1;
    for (const PletterBlock& block : parse.blocks) {
        if (block.offset == 0) {
            writer.writeBit(false);
            writer.writeByte(data[position]);
        } else {
            writeCopy(writer, block, parse.mode);
        }
        position += block.length;
    }
    for (unsigned one = 0; one < PLETTER_END_ONES; ++one) {
        writer.writeBit(true);
    }
    return {PackOutcome::Packed, writer.take()};
}

}  // namespace kavrilo
