/*
 * Writes the blocks chosen by parseZx0 as a ZX0 stream, with a running position that gives each
 * block its slice of the data, and closes it with the end code.
 */
#include "pack/zx0_pack.h"

#include "pack/bit_writer.h"
#include "pack/zx0_parser.h"

namespace kavrilo {

namespace {

// Copies write their own kind bit; a literal's is left to packZx0, which knows whether it opens
// the stream. Only literals use bytes.
void writeBlock(BitWriter& writer, const Zx0Block& block, std::span<const std::uint8_t> bytes, Zx0Version version)
{
    switch (block.kind) {
    case Zx0BlockKind::Literal:
        writeGamma(writer, block.length, ZX0_LENGTH_CODE);
        for (const std::uint8_t byte : bytes) {
            writer.writeByte(byte);
        }
        return;
    case Zx0BlockKind::LastOffset:
        writer.writeBit(false);
        writeGamma(writer, block.length, ZX0_LENGTH_CODE);
        return;
    case Zx0BlockKind::NewOffset:
        writer.writeBit(true);
        writeGamma(writer, zx0High(block.offset), zx0HighCode(version));
        // Offset 300 with length 2: high = 3, the seven bits are 127 - 43 = 84, and the length
        // code's first bit is 1, so low = 169. The length code below then leaves that bit out.
        writer.writeByte(static_cast<std::uint8_t>(zx0LowBits(block.offset) << 1 |
                                                   (firstGammaBit(block.length - 1, ZX0_LENGTH_CODE) ? 1 : 0)));
        writeGamma(writer, block.length - 1, ZX0_LENGTH_CODE, true);
        return;
    }
}

}  // namespace

PackResult packZx0(std::span<const std::uint8_t> data, Zx0Version version)
{
    if (data.empty()) {
        return {PackOutcome::EmptyInput, {}};
    }
    const std::vector<Zx0Block> blocks = parseZx0(data);
    // Empty data has already been turned away, so no blocks here means the parser found no valid
    // parse.
    if (blocks.empty()) {
        return {PackOutcome::LiteralRunTooLong, {}};
    }
    BitWriter writer;
    std::size_t position = 0;
    for (const Zx0Block& block : blocks) {
        // Only a copy comes before a literal, and the first block goes without its kind bit.
        if (block.kind == Zx0BlockKind::Literal && position > 0) {
            writer.writeBit(false);
        }
        writeBlock(writer, block, data.subspan(position, block.length), version);
        position += block.length;
    }
    // The end looks like a new-offset copy up to its high part, so it takes the same kind bit and
    // code version.
    writer.writeBit(true);
    writeGamma(writer, ZX0_END_HIGH, zx0HighCode(version));
    return {PackOutcome::Packed, writer.take()};
}

}  // namespace kavrilo
