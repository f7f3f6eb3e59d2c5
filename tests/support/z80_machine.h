// Runs a Z80 unpacker, assembled by pasmo, in the z80ex emulator: the routine is called with HL at
// the stream and DE at address 0, and returns to a HALT. Either on one flat 64 KB memory, as on
// the machine, with the data from address 0 up, the stream just below the routine, and the stack
// above it; or, for a
// stream and data that do not fit in 64 KB together, with the stream, the data and the routine in
// three memories of their own: the routine's labels that begin with stream_ mark the instructions
// whose reads go to the stream, output_ those whose reads go to the data; the writes of both go to
// the data, every other access to the routine's memory (its code and stack).
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <span>
#include <vector>

namespace kavrilo {

struct Z80Routine {
    std::vector<std::uint8_t> code;
    std::uint16_t origin = 0;
    std::set<std::uint16_t> streamReaders;
    std::set<std::uint16_t> outputReaders;
};

// The binary and the symbol table pasmo wrote (`pasmo --bin source binary symbols`); the
// routine's entry is its first byte.
Z80Routine loadZ80Routine(const std::filesystem::path& binary, const std::filesystem::path& symbols);

struct Z80Outcome {
    bool returned = false;           // reached the HALT within the step limit
    std::vector<std::uint8_t> data;  // the `size` bytes from address 0 of the data
    std::uint16_t endDE = 0;
    std::size_t streamBytesRead = 0;  // one past the last stream byte read
    bool touchedOnlyItsOwn = true;    // flat: no byte changed outside the data and the stack
};

enum class Z80Memory { Flat, Separate };

// Whether a stream and its data fit together below the routine in 64 KB.
bool fitsFlat(const Z80Routine& routine, std::size_t streamSize, std::size_t dataSize);

Z80Outcome runZ80Unpacker(const Z80Routine& routine, std::span<const std::uint8_t> stream, std::size_t dataSize,
                          Z80Memory memory);

// The video memory form of an unpacker (src/pack/z80/vram_output.asm), assembled at 0x8000 with
// its buffer at 0xC000: the stream just below the routine, DE = video address 0, and a VDP on
// ports 0x98 and 0x99 as the V9938 takes them: an address in two bytes (the second's bit 6 set
// for writing, its bit 7 set for a register instead), bits 16 to 14 from R#14, a read that
// fetches ahead. Its address counter counts 14 bits and never carries into R#14, so that an
// unpacker that passes a 16 KB boundary without setting R#14 writes to the wrong place. data is
// the first dataSize bytes of video memory; touchedOnlyItsOwn says that no memory below the
// buffer changed and that R#14 was written only where `writesRegister14`.
Z80Outcome runZ80VramUnpacker(const Z80Routine& routine, std::span<const std::uint8_t> stream, std::size_t dataSize,
                              bool writesRegister14);

}  // namespace kavrilo
