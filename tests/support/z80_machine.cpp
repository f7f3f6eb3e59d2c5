/*
 * Runs a Z80 unpacking routine in the z80ex emulator and reports what it wrote, how far it read
 * and whether it kept to its own memory. A routine is loaded from its binary and symbol file,
 * placed in 64 KB of patterned memory with a HALT behind it, and called with a return address
 * leading to that HALT. The emulator's callbacks pass each memory access to a Machine and, for
 * routines that unpack to video memory, each port access to a Vdp. Both gather evidence during the
 * run, which the run functions turn into an outcome after the CPU has stopped.
 */
#include "support/z80_machine.h"

#include <z80ex/z80ex.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace kavrilo {

namespace {

constexpr std::size_t MEMORY_SIZE = 65536;
constexpr std::uint8_t HALT = 0x76;
// Bounds a routine that doesn't come back; the run then ends with `returned` false.
constexpr std::uint64_t STEP_LIMIT = 200'000'000;
// The stack, at the top of the routine's page, above the routine and the HALT it returns to.
constexpr std::size_t STACK_BYTES = 32;

using Memory = std::array<std::uint8_t, MEMORY_SIZE>;

// The memory that the CPU sees. In the flat layout everything shares `code`; otherwise the address
// of the running instruction, looked up in the routine's reader sets, decides which of the three
// memories an access reaches. The routine is held by reference and must outlive the machine.
struct Machine {
    const Z80Routine& routine;
    Z80Memory layout;
    Memory code{};
    Memory stream{};
    Memory data{};
    std::uint16_t streamStart = 0;
    // Wider than an address, since a stream of 65536 bytes ends at 65536.
    std::size_t streamEnd = 0;
    std::uint16_t instruction = 0;  // where the instruction being run starts
    // The furthest offset read plus one, not a count of reads: with the stream at 0xFE00, a read
    // at 0xFE09 makes it at least 10, however often or in what order bytes are read.
    std::size_t streamBytesRead = 0;

    Memory& flat() { return code; }

    bool reads(const std::set<std::uint16_t>& instructions) const { return instructions.contains(instruction); }

    std::uint8_t read(std::uint16_t address, bool opcode)
    {
        if (layout == Z80Memory::Flat) {
            if (address >= streamStart && address < streamEnd) {
                streamBytesRead = std::max<std::size_t>(streamBytesRead, address - streamStart + 1u);
            }
            return flat()[address];
        }
        // Opcode fetches are excluded, because the instruction's own bytes lie in `code` even when
        // its operand comes from the stream or the output.
        if (!opcode && reads(routine.streamReaders)) {
            streamBytesRead = std::max<std::size_t>(streamBytesRead, address - streamStart + 1u);
            return stream[address];
        }
        if (!opcode && reads(routine.outputReaders)) {
            return data[address];
        }
        return code[address];
    }

    void write(std::uint16_t address, std::uint8_t value)
    {
        // An instruction that copies, such as LDI, reads from the stream or the output and writes
        // to the output, so being in either set sends its write to `data`. Other writes, such as
        // pushes, stay in `code`.
        if (layout == Z80Memory::Separate && (reads(routine.streamReaders) || reads(routine.outputReaders))) {
            data[address] = value;
        } else {
            code[address] = value;
        }
    }
};

Z80EX_BYTE readMemory(Z80EX_CONTEXT*, Z80EX_WORD address, int m1, void* machine)
{
    return static_cast<Machine*>(machine)->read(address, m1 != 0);
}

void writeMemory(Z80EX_CONTEXT*, Z80EX_WORD address, Z80EX_BYTE value, void* machine)
{
    static_cast<Machine*>(machine)->write(address, value);
}

Z80EX_BYTE readPort(Z80EX_CONTEXT*, Z80EX_WORD, void*) { return 0xFF; }
void writePort(Z80EX_CONTEXT*, Z80EX_WORD, Z80EX_BYTE, void*) {}

constexpr std::uint8_t VDP_DATA = 0x98;
constexpr std::uint8_t VDP_ADDRESS = 0x99;

// The video processor as the unpackers see it: see runZ80VramUnpacker.
struct Vdp {
    // 128 KB: eight pages of 16 KB, chosen by the low three bits of register14.
    std::vector<std::uint8_t> memory = std::vector<std::uint8_t>(0x20000, 0);
    std::uint8_t register14 = 0;
    bool register14Written = false;
    std::uint16_t counter = 0;  // the low 14 bits of the address
    bool latched = false;
    std::uint8_t firstByte = 0;
    std::uint8_t readAhead = 0;
    bool unknownAccess = false;

    // With register14 at 2 and the counter at 0x0010 this is 0x8010.
    std::uint32_t address() const { return std::uint32_t{register14 & 7u} << 14 | counter; }
    // Wraps from 0x3FFF to 0 without a carry into register14, so a routine that crosses a 16 KB
    // boundary has to set the register itself.
    void advance() { counter = static_cast<std::uint16_t>((counter + 1) & 0x3FFF); }

    // Takes bytes in pairs, the second saying what the first was. 0x02 then 0x8E (bit 7 set,
    // register 14) puts 2 in register14; 0x34 then 0x52 (bit 6 set, for writing) puts the counter
    // at 0x1234. Writes to any other register are only flagged.
    void writeAddressPort(std::uint8_t value)
    {
        if (!latched) {
            firstByte = value;
            latched = true;
            return;
        }
        latched = false;
        if (value & 0x80) {
            if ((value & 0x3F) == 14) {
                register14 = firstByte;
                register14Written = true;
            } else {
                unknownAccess = true;
            }
            return;
        }
        counter = static_cast<std::uint16_t>((value & 0x3F) << 8 | firstByte);
        // Setting up a read fetches the first byte at once, leaving the counter one ahead of what
        // readData returns next.
        if ((value & 0x40) == 0) {
            readAhead = memory[address()];
            advance();
        }
    }

    void writeData(std::uint8_t value)
    {
        // A data access drops a half-finished pair, so the next byte to the address port counts as
        // a first one again.
        latched = false;
        memory[address()] = value;
        advance();
    }

    std::uint8_t readData()
    {
        latched = false;
        const std::uint8_t value = readAhead;
        readAhead = memory[address()];
        advance();
        return value;
    }
};

Z80EX_BYTE readVdpPort(Z80EX_CONTEXT*, Z80EX_WORD port, void* vdp)
{
    Vdp& video = *static_cast<Vdp*>(vdp);
    // Only the low byte of the port counts, as the CPU may put other values on the upper address
    // lines.
    if ((port & 0xFF) == VDP_DATA) {
        return video.readData();
    }
    video.unknownAccess = true;
    return 0xFF;
}

void writeVdpPort(Z80EX_CONTEXT*, Z80EX_WORD port, Z80EX_BYTE value, void* vdp)
{
    Vdp& video = *static_cast<Vdp*>(vdp);
    switch (port & 0xFF) {
    case VDP_DATA: video.writeData(value); return;
    case VDP_ADDRESS: video.writeAddressPort(value); return;
    default: video.unknownAccess = true; return;
    }
}
Z80EX_BYTE readInterruptVector(Z80EX_CONTEXT*, void*) { return 0xFF; }

// The routine and its HALT in the code memory, every other byte a pattern, so that a change
// shows; returns the HALT's address.
std::size_t placeRoutine(Machine& machine, const Z80Routine& routine)
{
    for (std::size_t i = 0; i < MEMORY_SIZE; ++i) {
        // Any 256 neighbouring bytes all differ, as 7 is odd: 3, 10, 17 and so on, modulo 256.
        machine.code[i] = static_cast<std::uint8_t>(i * 7 + 3);
    }
    std::copy(routine.code.begin(), routine.code.end(), machine.code.begin() + routine.origin);
    // Has to lie below 0xFFFE, or the return address that prepareCall stores there would overwrite
    // the HALT.
    const std::size_t halt = routine.origin + routine.code.size();
    machine.code[halt] = HALT;
    return halt;
}

// The call: the return address to the HALT on the stack, which starts at the top of memory, HL
// at the stream, DE at address 0 of the data.
void prepareCall(Z80EX_CONTEXT* cpu, Machine& machine, std::uint16_t origin, std::size_t halt)
{
    // Low byte first, as RET pops it: a HALT at 0xFF80 gives 0x80, then 0xFF.
    machine.code[0xFFFE] = static_cast<std::uint8_t>(halt);
    machine.code[0xFFFF] = static_cast<std::uint8_t>(halt >> 8);
    z80ex_set_reg(cpu, regSP, 0xFFFE);
    z80ex_set_reg(cpu, regPC, origin);
    z80ex_set_reg(cpu, regHL, machine.streamStart);
    z80ex_set_reg(cpu, regDE, 0);
}

}  // namespace

Z80Routine loadZ80Routine(const std::filesystem::path& binary, const std::filesystem::path& symbols)
{
    Z80Routine routine;
    std::ifstream binaryFile(binary, std::ios::binary);
    routine.code.assign(std::istreambuf_iterator<char>(binaryFile), std::istreambuf_iterator<char>());
    std::ifstream symbolFile(symbols);
    bool originFound = false;
    // Lines "name EQU 0FF00H".
    for (std::string line; std::getline(symbolFile, line);) {
        std::istringstream fields(line);
        std::string name;
        std::string equ;
        std::string value;
        fields >> name >> equ >> value;
        // The closing H is cut off and the rest read as hexadecimal: "0FF00H" gives 0xFF00. A line
        // without a third field makes stoul throw.
        const auto address = static_cast<std::uint16_t>(std::stoul(value.substr(0, value.size() - 1), nullptr, 16));
        if (name == "unpack") {
            routine.origin = address;
            originFound = true;
        } else if (name.starts_with("stream_")) {
            routine.streamReaders.insert(address);
        } else if (name.starts_with("output_")) {
            routine.outputReaders.insert(address);
        }
    }
    // A binary that can't be opened reads as empty and ends here too.
    if (routine.code.empty() || !originFound) {
        throw std::runtime_error("no routine with an entry `unpack` in " + binary.string());
    }
    return routine;
}

bool fitsFlat(const Z80Routine& routine, std::size_t streamSize, std::size_t dataSize)
{
    // Output grows up from 0 and the stream ends right below the routine, so they may meet but not
    // overlap. With the origin at 0xFF00 (65280), 5280 bytes of stream leave room for exactly
    // 60000 of data.
    return streamSize + dataSize <= routine.origin;
}

Z80Outcome runZ80Unpacker(const Z80Routine& routine, std::span<const std::uint8_t> stream, std::size_t dataSize,
                          Z80Memory layout)
{
    Machine machine{routine, layout};
    const std::size_t halt = placeRoutine(machine, routine);
    Memory& streamMemory = layout == Z80Memory::Flat ? machine.flat() : machine.stream;
    // With the origin at 0xFF00, a flat stream of 256 bytes starts at 0xFE00.
    machine.streamStart = static_cast<std::uint16_t>(layout == Z80Memory::Flat ? routine.origin - stream.size() : 0);
    machine.streamEnd = machine.streamStart + stream.size();
    std::copy(stream.begin(), stream.end(), streamMemory.begin() + machine.streamStart);
    // Copied once the routine and stream are in place, so the later comparison covers both.
    const Memory before = machine.code;

    Z80EX_CONTEXT* cpu = z80ex_create(readMemory, &machine, writeMemory, &machine, readPort, nullptr, writePort,
                                      nullptr, readInterruptVector, nullptr);
    prepareCall(cpu, machine, routine.origin, halt);
    Z80Outcome outcome;
    bool instructionStarts = true;
    for (std::uint64_t step = 0; step < STEP_LIMIT && !z80ex_doing_halt(cpu); ++step) {
        if (instructionStarts) {
            // z80ex runs a prefix as a step of its own. Keeping the address of the first prefix
            // lets an LDIR (0xED 0xB0) be found in the reader sets by where it starts.
            machine.instruction = z80ex_get_reg(cpu, regPC);
        }
        z80ex_step(cpu);
        instructionStarts = z80ex_last_op_type(cpu) == 0;  // not after a prefix
    }
    outcome.returned = z80ex_doing_halt(cpu) != 0;
    outcome.endDE = z80ex_get_reg(cpu, regDE);
    z80ex_destroy(cpu);

    const Memory& data = layout == Z80Memory::Flat ? machine.flat() : machine.data;
    outcome.data.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(dataSize));
    outcome.streamBytesRead = machine.streamBytesRead;
    if (layout == Z80Memory::Flat) {
        const std::size_t stackBottom = MEMORY_SIZE - STACK_BYTES;
        // Everything between the output and the stack must be unchanged, the stream, routine and
        // HALT included. The separate layout skips this check.
        for (std::size_t i = dataSize; i < stackBottom; ++i) {
            outcome.touchedOnlyItsOwn = outcome.touchedOnlyItsOwn && machine.code[i] == before[i];
        }
    }
    return outcome;
}

Z80Outcome runZ80VramUnpacker(const Z80Routine& routine, std::span<const std::uint8_t> stream, std::size_t dataSize,
                              bool writesRegister14)
{
    constexpr std::size_t BUFFER = 0xC000;
    // The flat layout doesn't consult the reader sets, so the loop below needn't track where
    // instructions start.
    Machine machine{routine, Z80Memory::Flat};
    const std::size_t halt = placeRoutine(machine, routine);
    machine.streamStart = static_cast<std::uint16_t>(routine.origin - stream.size());
    machine.streamEnd = routine.origin;
    std::copy(stream.begin(), stream.end(), machine.code.begin() + machine.streamStart);
    const Memory before = machine.code;

    Vdp vdp;
    Z80EX_CONTEXT* cpu = z80ex_create(readMemory, &machine, writeMemory, &machine, readVdpPort, &vdp, writeVdpPort,
                                      &vdp, readInterruptVector, nullptr);
    prepareCall(cpu, machine, routine.origin, halt);
    for (std::uint64_t step = 0; step < STEP_LIMIT && !z80ex_doing_halt(cpu); ++step) {
        z80ex_step(cpu);
    }
    Z80Outcome outcome;
    outcome.returned = z80ex_doing_halt(cpu) != 0;
    outcome.endDE = z80ex_get_reg(cpu, regDE);
    z80ex_destroy(cpu);
    outcome.data.assign(vdp.memory.begin(), vdp.memory.begin() + static_cast<std::ptrdiff_t>(dataSize));
    outcome.streamBytesRead = machine.streamBytesRead;
    // Register 14 must be written exactly when the caller expects it, so both a missing and an
    // unexpected write fail. Main memory is compared only below 0xC000; changes from there up
    // aren't reported.
    outcome.touchedOnlyItsOwn = !vdp.unknownAccess && vdp.register14Written == writesRegister14 &&
                                std::equal(before.begin(), before.begin() + BUFFER, machine.code.begin());
    return outcome;
}

}  // namespace kavrilo
