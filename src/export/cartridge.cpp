/*
 * Builds a cartridge image that shows one screen at power-on, and recognises such an image later.
 * The program comes first with its block still zero, then the screen's page is packed behind it,
 * either as one stream or as pieces spread over banks. The block is filled last, because its table
 * of pieces is known only once the packing is done. Both layouts keep the program at the very
 * start of the image, so the block's offsets are the same in each.
 */
#include "export/cartridge.h"

#include "core/failure.h"
#include "export/cartridge_programs.h"
#include "export/packed_bytes.h"
#include "export/screen_parts.h"

#include <algorithm>
#include <bit>

namespace kavrilo {

namespace {

struct Register {
    std::uint8_t number;
    std::uint8_t value;
};

// The registers are split so that those a plain MSX1 video chip lacks stay in a list of their own.
struct ScreenRegisters {
    std::vector<Register> everyMachine;
    std::vector<Register> msx2;  // the MSX2's own registers, and the MSX2+'s
    // The same value as R#1 in everyMachine plus bit 6, which turns the display on: 0x80 becomes
    // 0xC0, 0x00 becomes 0x40.
    std::uint8_t display;        // R#1 with the display on
};

// As MSX-BASIC sets each screen, with the tables where the screen file holds them (core/sc2_tables.h)
// and the display off while the picture is unpacked. SCREEN 2 and 4: names at 0x1800 (R#2), colours
// at 0x2000 and patterns at 0 with every address bit (R#3, R#4), sprite attributes at 0x1B00 or
// 0x1E00 (R#5), R#1's bit 7 the TMS9918's 16 KB. The bitmap screens: page 0 (R#2), 64 KB chips and no
// sprites (R#8), 212 lines at 60 Hz (R#9), no scroll or adjust (R#18, R#23, R#26, R#27), and the YJK
// modes in R#25. R#7, the backdrop, is 0: black, as the load lines' COLOR ,,0.
ScreenRegisters screenRegisters(Screen screen)
{
    const std::vector<Register> msx2Common = {{14, 0}, {18, 0}, {23, 0}, {26, 0}, {27, 0}};
    if (hasCharacterTables(screen)) {
        const bool sc4 = screen == Screen::Sc4;
        // R#5 counts in units of 0x80, so 0x36 gives 0x1B00. In SCREEN 4 its low three bits must
        // be ones: 0x3F puts the sprite colours at 0x1C00 and the attributes 0x200 after them, at
        // 0x1E00.
        ScreenRegisters registers{{{0, static_cast<std::uint8_t>(sc4 ? 0x04 : 0x02)}, {1, 0x80}, {2, 0x06}, {3, 0xFF},
                                   {4, 0x03}, {5, static_cast<std::uint8_t>(sc4 ? 0x3F : 0x36)}, {6, 0x07}, {7, 0}},
                                  {{8, 0x08}, {9, 0x00}, {10, 0}, {11, 0}, {25, 0}},
                                  0xC0};
        registers.msx2.insert(registers.msx2.end(), msx2Common.begin(), msx2Common.end());
        return registers;
    }
    // The mode bits of the 256-colour bitmap, which the YJK screens share and tell apart by R#25
    // alone; a screen that the switch doesn't name keeps them.
    std::uint8_t r0 = 0x0E;
    std::uint8_t r25 = 0;
    switch (screen) {
    case Screen::Sc5: r0 = 0x06; break;
    case Screen::Sc6: r0 = 0x08; break;
    case Screen::Sc7: r0 = 0x0A; break;
    case Screen::Sc10:
    case Screen::Sc11: r25 = 0x18; break;
    case Screen::Sc12: r25 = 0x08; break;
    default: break;
    }
    ScreenRegisters registers{{{0, r0}, {1, 0x00}, {2, 0x1F}, {7, 0}}, {{8, 0x0A}, {9, 0x80}, {25, r25}}, 0x40};
    registers.msx2.insert(registers.msx2.end(), msx2Common.begin(), msx2Common.end());
    return registers;
}

// One packed stream: the bank that holds it, the address where the processor reads it, and the
// offset in the page where its unpacked bytes belong.
struct Piece {
    std::uint8_t bank;
    std::uint16_t stream;
    std::uint16_t address;
};

// Low byte first, the order in which the Z80 reads a word.
void put16(std::vector<std::uint8_t>& rom, std::size_t at, std::uint16_t value)
{
    rom[at] = static_cast<std::uint8_t>(value);
    rom[at + 1] = static_cast<std::uint8_t>(value >> 8);
}

// "AB", INIT, and the block zero up to the loader, then the loader and the unpacker.
std::vector<std::uint8_t> cartridgeProgram(Compression compression, bool msx1Screen)
{
    std::vector<std::uint8_t> program(CARTRIDGE_BLOCK.start - CARTRIDGE_START, 0);
    program[0] = 'A';
    program[1] = 'B';
    // INIT points at the end of the zero bytes, which is where the loader is appended, so nothing
    // may come between the two.
    put16(program, 2, CARTRIDGE_BLOCK.start);
    const std::span<const std::uint8_t> loader = cartridgeLoader();
    const std::span<const std::uint8_t> unpacker = cartridgeUnpacker(compression, msx1Screen);
    program.insert(program.end(), loader.begin(), loader.end());
    program.insert(program.end(), unpacker.begin(), unpacker.end());
    return program;
}

// Writes a count byte, then number and value pairs: register i lands at at + 1 + 2i. The limit is
// checked before anything is written, since a longer list would run into what follows it in the
// block.
void putRegisters(std::vector<std::uint8_t>& rom, std::size_t at, const std::vector<Register>& registers)
{
    if (registers.size() > CARTRIDGE_BLOCK.mostRegisters) {
        fail(Message::Unreachable);
    }
    rom[at] = static_cast<std::uint8_t>(registers.size());
    for (std::size_t i = 0; i < registers.size(); ++i) {
        rom[at + 1 + 2 * i] = registers[i].number;
        rom[at + 2 + 2 * i] = registers[i].value;
    }
}

void fillBlock(std::vector<std::uint8_t>& rom, Screen screen, std::span<const std::uint8_t> body,
               const std::vector<Piece>& pieces)
{
    // Turns a Z80 address into an offset in the image: 0x4000 is byte 0.
    const auto at = [](std::uint16_t address) { return std::size_t{address} - CARTRIDGE_START; };
    std::copy(CARTRIDGE_MARK.begin(), CARTRIDGE_MARK.end(), rom.begin() + static_cast<std::ptrdiff_t>(at(CARTRIDGE_BLOCK.mark)));
    const ScreenRegisters registers = screenRegisters(screen);
    putRegisters(rom, at(CARTRIDGE_BLOCK.registers), registers.everyMachine);
    putRegisters(rom, at(CARTRIDGE_BLOCK.msx2Registers), registers.msx2);
    rom[at(CARTRIDGE_BLOCK.display)] = registers.display;
    // Without a palette the flag byte keeps the zero it got from cartridgeProgram.
    if (screenHasPart(screen, ScreenPart::Palette)) {
        const std::span<const std::uint8_t> palette = screenPart(screen, body, ScreenPart::Palette);
        rom[at(CARTRIDGE_BLOCK.palette)] = 1;
        std::copy(palette.begin(), palette.end(), rom.begin() + static_cast<std::ptrdiff_t>(at(CARTRIDGE_BLOCK.palette) + 1));
    }
    if (pieces.size() > CARTRIDGE_BLOCK.mostPieces) {
        fail(Message::Unreachable);
    }
    const std::size_t table = at(CARTRIDGE_BLOCK.pieces);
    rom[table] = static_cast<std::uint8_t>(pieces.size());
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        // Five bytes an entry after the count byte: the bank, then two words. The third entry
        // starts at table + 11.
        const std::size_t entry = table + 1 + 5 * i;
        rom[entry] = pieces[i].bank;
        put16(rom, entry + 1, pieces[i].stream);
        put16(rom, entry + 3, pieces[i].address);
    }
}

}  // namespace

std::vector<std::uint8_t> makeCartridge(Screen screen, std::span<const std::uint8_t> body, Compression compression)
{
    const std::vector<std::uint8_t> program = cartridgeProgram(compression, showsOnMsx1(screen));
    const std::vector<std::uint8_t> page = wholePage(screen, body);
    std::vector<std::uint8_t> rom(program.begin(), program.end());
    std::vector<Piece> pieces;

    const std::vector<std::uint8_t> whole = packBytes(page, compression);
    // The single stream may run on past 0x8000, as both 16 KB pages are visible at once and no
    // bank is switched.
    if (program.size() + whole.size() <= 2 * CARTRIDGE_PAGE_BYTES) {
        pieces.push_back({0, static_cast<std::uint16_t>(CARTRIDGE_START + program.size()), 0});
        rom.insert(rom.end(), whole.begin(), whole.end());
        rom.resize(rom.size() <= CARTRIDGE_PAGE_BYTES ? CARTRIDGE_PAGE_BYTES : 2 * CARTRIDGE_PAGE_BYTES, 0xFF);
    } else {
        // The program must fit in bank 0, as this would cut off whatever went beyond it.
        rom.resize(CARTRIDGE_PAGE_BYTES, 0xFF);
        std::size_t bankUsed = CARTRIDGE_PAGE_BYTES;  // so that the first piece opens bank 1
        for (std::size_t start = 0; start < page.size(); start += CARTRIDGE_PIECE_BYTES) {
            const std::size_t size = std::min(CARTRIDGE_PIECE_BYTES, page.size() - start);
            const std::vector<std::uint8_t> stream = packBytes(std::span(page).subspan(start, size), compression);
            // A piece is never split between banks: if it doesn't fit in what is left, a new bank
            // is added and the rest of the old one stays 0xFF.
            if (bankUsed + stream.size() > CARTRIDGE_PAGE_BYTES) {
                rom.resize(rom.size() + CARTRIDGE_PAGE_BYTES, 0xFF);
                bankUsed = 0;
            }
            // The bank just added is the last one: at 0x8000 bytes of image, 0x8000 / 0x4000 - 1 =
            // 1.
            const std::size_t bank = rom.size() / CARTRIDGE_PAGE_BYTES - 1;
            pieces.push_back({static_cast<std::uint8_t>(bank), static_cast<std::uint16_t>(0x8000 + bankUsed),
                              static_cast<std::uint16_t>(start)});
            std::copy(stream.begin(), stream.end(),
                      rom.begin() + static_cast<std::ptrdiff_t>(bank * CARTRIDGE_PAGE_BYTES + bankUsed));
            bankUsed += stream.size();
        }
        // Five banks, 80 KB, grow to 128 KB here.
        rom.resize(std::bit_ceil(rom.size()), 0xFF);
    }
    fillBlock(rom, screen, body, pieces);
    return rom;
}

// Needs only the beginning of a file, up to the end of the mark. The length is tested first, so a
// shorter or empty span gives false without being read.
bool isCartridgeOfOurs(std::span<const std::uint8_t> start)
{
    const std::size_t markAt = CARTRIDGE_BLOCK.mark - CARTRIDGE_START;
    return start.size() >= markAt + CARTRIDGE_MARK.size() && start[0] == 'A' && start[1] == 'B' &&
           std::equal(CARTRIDGE_MARK.begin(), CARTRIDGE_MARK.end(), start.begin() + static_cast<std::ptrdiff_t>(markAt));
}

}  // namespace kavrilo
