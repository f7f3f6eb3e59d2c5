// The parts of a screen a program loads, their packing, the names and first lines of the C and
// assembler sources, and the cartridge's layout. That the sources assemble and compile to the raw
// bytes is shown by the real tools (tests/data_output_check.sh), that the cartridges show the
// picture by the emulator (tests/cartridge_check.sh).
#include "export/cartridge.h"
#include "export/cartridge_programs.h"
#include "export/packed_bytes.h"
#include "export/screen_parts.h"
#include "export/source_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte tells its address, so a part cut from the wrong place cannot match.
Bytes addressedBody(std::size_t size)
{
    Bytes body(size);
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<std::uint8_t>(i ^ i >> 8);
    }
    return body;
}

TEST(ScreenParts, LieWhereVideoMemoryHoldsThem)
{
    struct Case {
        Screen screen;
        std::size_t bodySize;  // as the converter writes it
        ScreenPart part;
        std::size_t start;
        std::size_t size;
    };
    const Case cases[] = {
        {Screen::Sc8, 212 * 256, ScreenPart::Image, 0, 212 * 256},
        {Screen::Sc8, 100 * 256, ScreenPart::Image, 0, 100 * 256},  // /M3: only the picture's lines
        {Screen::Sc12, 212 * 256, ScreenPart::Image, 0, 212 * 256},
        {Screen::Sc5, 0x76A0, ScreenPart::Image, 0, 212 * 128},
        {Screen::Sc5, 0x76A0, ScreenPart::Palette, 0x7680, 32},
        {Screen::Sc10, 0xFAA0, ScreenPart::Image, 0, 212 * 256},
        {Screen::Sc11, 0xFAA0, ScreenPart::Palette, 0xFA80, 32},
        {Screen::Sc2, 0x3800, ScreenPart::Image, 0, 0x3800},
        {Screen::Sc2, 0x3800, ScreenPart::Patterns, 0, 0x1800},
        {Screen::Sc2, 0x3800, ScreenPart::Names, 0x1800, 768},
        {Screen::Sc4, 0x3800, ScreenPart::Colours, 0x2000, 0x1800},
        {Screen::Sc4, 0x3800, ScreenPart::Palette, 0x1B80, 32},
    };
    for (const Case& test : cases) {
        const Bytes body = addressedBody(test.bodySize);
        ASSERT_TRUE(screenHasPart(test.screen, test.part));
        const std::span<const std::uint8_t> part = screenPart(test.screen, body, test.part);
        EXPECT_EQ(Bytes(part.begin(), part.end()), Bytes(body.begin() + test.start, body.begin() + test.start + test.size))
            << screenNumeral(test.screen) << " " << partDescription(test.part);
    }
}

TEST(ScreenParts, ThePaletteAndTheTablesOnlyWhereTheScreenHasThem)
{
    for (const Screen screen : EVERY_SCREEN) {
        EXPECT_TRUE(screenHasPart(screen, ScreenPart::Image));
        EXPECT_EQ(screenHasPart(screen, ScreenPart::Palette), screen != Screen::Sc8 && screen != Screen::Sc12);
        for (const ScreenPart table : {ScreenPart::Patterns, ScreenPart::Names, ScreenPart::Colours}) {
            EXPECT_EQ(screenHasPart(screen, table), screen == Screen::Sc2 || screen == Screen::Sc4);
        }
    }
}

TEST(ScreenParts, TheWholePageAddsZeroLinesBelowThePicture)
{
    const Bytes body(100 * 256, 0x5A);
    const Bytes page = wholePage(Screen::Sc8, body);
    ASSERT_EQ(page.size(), 212u * 256);
    EXPECT_EQ(Bytes(page.begin(), page.begin() + 100 * 256), body);
    EXPECT_EQ(Bytes(page.begin() + 100 * 256, page.end()), Bytes(112 * 256, 0));
    // SCREEN 5's body already holds its page, and then its palette table, which the page leaves out.
    const Bytes sc5 = addressedBody(0x76A0);
    EXPECT_EQ(wholePage(Screen::Sc5, sc5), Bytes(sc5.begin(), sc5.begin() + 212 * 128));
}

TEST(PackedBytes, UnpackToThePartInEveryPackingAndTellAnotherSize)
{
    Bytes part = addressedBody(27136);
    for (std::size_t i = 0; i < part.size(); i += 3) {
        part[i] = 0;  // something for the copies to find
    }
    for (const Compression compression :
         {Compression::None, Compression::Zx0, Compression::Zx0Classic, Compression::Pletter}) {
        const Bytes packed = packBytes(part, compression);
        if (compression == Compression::None) {
            EXPECT_EQ(packed, part);
        } else {
            EXPECT_LT(packed.size(), part.size()) << compressionDescription(compression);
        }
        const UnpackResult unpacked = unpackBytes(packed, compression, part.size());
        EXPECT_EQ(unpacked.outcome, UnpackOutcome::Unpacked) << compressionDescription(compression);
        EXPECT_EQ(unpacked.bytes, part) << compressionDescription(compression);
        EXPECT_NE(unpackBytes(packed, compression, part.size() - 1).outcome, UnpackOutcome::Unpacked);
    }
    // The two ZX0 formats are told apart: the classic reading of a current stream is not the part.
    const UnpackResult crossed = unpackBytes(packBytes(part, Compression::Zx0), Compression::Zx0Classic, part.size());
    EXPECT_FALSE(crossed.outcome == UnpackOutcome::Unpacked && crossed.bytes == part);
}

TEST(SourceText, NamesAreCNamesOfTheFileName)
{
    const std::pair<std::string, std::string> cases[] = {
        {"photo.c", "photo"},
        {"out/title-screen.v2.s", "title_screen_v2"},
        {"/tmp/dir.x/photo", "photo"},
        {"2024.c", "picture_2024"},
        {"int.c", "picture_int"},
        {".c", "picture_"},
        {"café.asm", "caf__"},
    };
    for (const auto& [file, name] : cases) {
        EXPECT_EQ(sourceName(file), name) << file;
    }
}

TEST(SourceText, BeginsWithTheMarkAndHoldsEveryByte)
{
    const Bytes bytes = addressedBody(33);
    const std::string c = cSource("photo", "SCREEN 5 palette, not packed, 33 bytes", bytes);
    EXPECT_TRUE(c.starts_with("/* Made by kavrilo: SCREEN 5 palette, not packed, 33 bytes */\n"
                              "const unsigned char photo[] = {\n    0x00, 0x01,"));
    EXPECT_TRUE(c.ends_with("\n    0x20,\n};\n"));
    const std::string pasmo = asmSource("photo", "d", bytes, AsmSyntax::Pasmo);
    EXPECT_TRUE(pasmo.starts_with("; Made by kavrilo: d\n_photo:\n        db      0x00,0x01,")) << pasmo;
    const std::string sdas = asmSource("photo", "d", bytes, AsmSyntax::Sdasz80);
    EXPECT_TRUE(sdas.starts_with("; Made by kavrilo: d\n        .area   _CODE\n_photo::\n        .db     0x00,")) << sdas;
    for (const std::string& text : {c, pasmo, sdas}) {
        EXPECT_TRUE(startsWithSourceMark(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size())));
    }
    const std::string other = "/* Made by someone else */";
    EXPECT_FALSE(startsWithSourceMark(std::span(reinterpret_cast<const std::uint8_t*>(other.data()), other.size())));
}

// Noise, which no packer shortens: every byte from a fixed generator.
Bytes noise(std::size_t size)
{
    Bytes bytes(size);
    std::uint32_t state = 25;
    for (std::uint8_t& byte : bytes) {
        state = state * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(state >> 16);
    }
    return bytes;
}

std::uint16_t word(const Bytes& rom, std::size_t at) { return static_cast<std::uint16_t>(rom[at] | rom[at + 1] << 8); }

// What the cartridge's program reads from its block, as the machine would see it: the pieces,
// each unpacked where its bank and address put it, make the whole page, and the palette is the
// screen's.
TEST(Cartridge, ItsPiecesUnpackToTheWholePageWhereverTheyLie)
{
    struct Case {
        Screen screen;
        Bytes body;
        Compression compression;
        std::size_t size;  // of the ROM
    };
    Bytes sc5 = addressedBody(0x76A0);
    const Case cases[] = {
        {Screen::Sc5, sc5, Compression::Zx0, 16384},
        {Screen::Sc8, Bytes(100 * 256, 7), Compression::Pletter, 16384},  // the page's missing lines added
        {Screen::Sc2, noise(0x3800), Compression::Zx0, 16384},  // 14,336 bytes that hardly pack fit in 16 KB
        {Screen::Sc5, noise(0x76A0), Compression::Zx0, 32768},
        {Screen::Sc12, noise(212 * 256), Compression::Pletter, 131072},  // a MegaROM
        {Screen::Sc8, noise(212 * 256), Compression::Zx0, 131072},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(screenNumeral(test.screen)) + " " + std::string(compressionDescription(test.compression)));
        const Bytes rom = makeCartridge(test.screen, test.body, test.compression);
        ASSERT_EQ(rom.size(), test.size);
        EXPECT_EQ(rom[0], 'A');
        EXPECT_EQ(rom[1], 'B');
        EXPECT_TRUE(isCartridgeOfOurs(rom));
        EXPECT_EQ(word(rom, 2), CARTRIDGE_BLOCK.start);  // INIT
        const std::span<const std::uint8_t> loader = cartridgeLoader();
        const std::span<const std::uint8_t> unpacker = cartridgeUnpacker(test.compression, test.screen == Screen::Sc2);
        EXPECT_TRUE(std::equal(loader.begin(), loader.end(), rom.begin() + (CARTRIDGE_BLOCK.start - CARTRIDGE_START)));
        EXPECT_TRUE(std::equal(unpacker.begin(), unpacker.end(), rom.begin() + (CARTRIDGE_BLOCK.unpack - CARTRIDGE_START)));
        const bool megaRom = rom.size() > 32768;

        const Bytes page = wholePage(test.screen, test.body);
        Bytes shown;
        const std::size_t table = CARTRIDGE_BLOCK.pieces - CARTRIDGE_START;
        const std::size_t pieces = rom[table];
        for (std::size_t piece = 0; piece < pieces; ++piece) {
            const std::size_t entry = table + 1 + 5 * piece;
            const std::uint8_t bank = rom[entry];
            const std::uint16_t stream = word(rom, entry + 1);
            const std::uint16_t address = word(rom, entry + 3);
            ASSERT_EQ(address, shown.size()) << "the pieces follow each other";
            const std::size_t end = piece + 1 < pieces ? word(rom, entry + 5 + 3) : page.size();
            // A MegaROM shows the piece's bank in page 2; the others show their 32 KB from 0x4000.
            EXPECT_EQ(bank != 0, megaRom);
            const std::size_t at = megaRom ? bank * CARTRIDGE_PAGE_BYTES + (stream - 0x8000) : stream - CARTRIDGE_START;
            const std::size_t limit = megaRom ? (bank + 1) * CARTRIDGE_PAGE_BYTES : rom.size();
            const Bytes packed = packBytes(std::span(page).subspan(address, end - address), test.compression);
            ASSERT_LE(at + packed.size(), limit) << "the stream passes its bank's end";
            ASSERT_TRUE(std::equal(packed.begin(), packed.end(), rom.begin() + static_cast<std::ptrdiff_t>(at)));
            const UnpackResult unpacked = unpackBytes(packed, test.compression, page.size());
            shown.insert(shown.end(), unpacked.bytes.begin(), unpacked.bytes.end());
        }
        EXPECT_EQ(shown, page);
        const std::size_t palette = CARTRIDGE_BLOCK.palette - CARTRIDGE_START;
        if (screenHasPart(test.screen, ScreenPart::Palette)) {
            EXPECT_EQ(rom[palette], 1);
            const std::span<const std::uint8_t> table32 = screenPart(test.screen, test.body, ScreenPart::Palette);
            EXPECT_TRUE(std::equal(table32.begin(), table32.end(), rom.begin() + static_cast<std::ptrdiff_t>(palette + 1)));
        } else {
            EXPECT_EQ(rom[palette], 0);
        }
    }
    EXPECT_FALSE(isCartridgeOfOurs(Bytes{'A', 'B', 0x10, 0x40}));
}

}  // namespace
