// The converter's data outputs as a program gets them: the raw parts are the BSAVE file's bytes
// at their places, each packing unpacks to them, and an output replaces only an empty file or one
// of its own form: a source with the mark, a raw output of the same screen, a cartridge of ours.
#include "export/packed_bytes.h"
#include "support/bmp_builder.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;
// A BSAVE file opens with an id byte 0xFE and three 16-bit addresses (start, end, execution), 1 +
// 3 * 2 = 7 bytes, so byte n of the body lies at 7 + n in the file.
constexpr std::size_t HEADER = 7;

// Enough colours for a palette of 15 and for copies to find something.
Bytes bmpPicture(std::uint8_t shade = 0)
{
    return BmpBuilder(64, 48, 24)
        .fill([shade](std::uint32_t x, std::uint32_t y) {
            // The casts wrap modulo 256: with shade 40, red at x = 54 is 216 + 40 = 256 and
            // becomes 0. Green reaches 47 * 5 = 235 and blue 63 * 3 = 189, so neither wraps.
            return Colour{static_cast<std::uint8_t>(x * 4 + shade), static_cast<std::uint8_t>(y * 5),
                          static_cast<std::uint8_t>((x ^ y) * 3)};
        })
        .bytes();
}

// Runs the converter on the directory's PIC.BMP and hands back its status and output unchecked;
// the caller judges them. The options come by value, so the arguments added here do not reach the
// caller's list.
ProgramResult convert(const TemporaryDirectory& directory, std::vector<std::string> options, const std::string& output)
{
    options.insert(options.begin(), "/M3");
    options.push_back("PIC.BMP");
    options.push_back(output);
    // Both file names are relative, so they resolve only because the program runs inside the
    // temporary directory.
    ProgramOptions where;
    where.workingDirectory = directory.path();
    return runProgram(KAVRILO_EXECUTABLE, options, where);
}

// Copies the range without checking it: start + size must not pass the end of the bytes.
Bytes slice(const Bytes& bytes, std::size_t start, std::size_t size)
{
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
}

// The BSAVE file of the same picture is the reference: its part is cut out once per case, then
// each packing's output is unpacked in the test itself and compared with that cut.
TEST(RawOutput, IsThePartOfTheScreenFileAndEveryPackingUnpacksToIt)
{
    struct Case {
        std::string screen;
        std::string part;
        std::size_t start;  // in the BSAVE body
        std::size_t size;   // 0: the whole body, the picture's lines in SCREEN 8
    };
    // The offsets count from the body, not the file: SCREEN 5's palette is cut from 7 + 0x7680 =
    // 30343 and takes 32 bytes.
    const Case cases[] = {
        {"5", "image", 0, 212 * 128},  {"5", "palette", 0x7680, 32},  {"8", "image", 0, 0},
        {"11", "palette", 0xFA80, 32}, {"2", "names", 0x1800, 768},   {"4", "colours", 0x2000, 0x1800},
        {"2", "image", 0, 0x3800},
    };
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    for (const Case& test : cases) {
        ASSERT_EQ(convert(directory, {"--screen", test.screen}, "PIC.SCR").status, 0);
        const Bytes file = directory.read("PIC.SCR");
        const Bytes part = slice(file, HEADER + test.start, test.size == 0 ? file.size() - HEADER : test.size);
        const std::vector<std::string> options = {"--screen", test.screen, "--output", "raw", "--part", test.part};
        const std::pair<std::string, Compression> packings[] = {{"none", Compression::None},
                                                                {"zx0", Compression::Zx0},
                                                                {"zx0-classic", Compression::Zx0Classic},
                                                                {"pletter", Compression::Pletter}};
        for (const auto& [word, compression] : packings) {
            // A fresh copy for each packing, so that an earlier --compress does not stay in the
            // list.
            std::vector<std::string> packed = options;
            packed.insert(packed.end(), {"--compress", word});
            // Screen, part and packing make the name unique, such as 5imagezx0.out, so no run
            // meets an earlier output that it would have to refuse.
            const std::string name = test.screen + test.part + word + ".out";
            const ProgramResult result = convert(directory, packed, name);
            ASSERT_EQ(result.status, 0) << result.output;
            // The part's size is passed as the expected size, so a stream that unpacks to another
            // length fails by its outcome before the bytes are compared.
            const UnpackResult unpacked = unpackBytes(directory.read(name), compression, part.size());
            EXPECT_EQ(unpacked.outcome, UnpackOutcome::Unpacked) << name;
            EXPECT_EQ(unpacked.bytes, part) << name;
        }
        // The next case starts without a screen file, so it can neither be affected by this one
        // nor read it by mistake.
        std::filesystem::remove(directory.path() / "PIC.SCR");
    }
}

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

TEST(DataOutputs, ReplaceOnlyAnEmptyFileOrOneOfTheirOwnForm)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("OTHER.BMP", bmpPicture(40));
    // Converts in a directory of its own, where no OUT exists yet, so the replacing rules under
    // test cannot influence the expected bytes. The picture is stored there as PIC.BMP because
    // convert reads that name. A failure is an EXPECT, since ASSERT cannot be used in a function
    // that returns a value.
    const auto made = [&](std::vector<std::string> options, const std::string& picture) {
        TemporaryDirectory maker;
        maker.write("PIC.BMP", directory.read(picture));
        // Under the name it is compared as, which the sources take their C name from.
        EXPECT_EQ(convert(maker, options, "OUT").status, 0);
        return maker.read("OUT");
    };
    const std::vector<std::string> sc5Raw = {"--screen", "5", "--output", "raw"};
    const std::vector<std::string> sc5Zx0 = {"--screen", "5", "--output", "raw", "--compress", "zx0"};
    const std::vector<std::string> sc2Zx0 = {"--screen", "2", "--output", "raw", "--compress", "zx0"};
    const std::vector<std::string> cSource = {"--screen", "5", "--output", "c"};
    const std::vector<std::string> asmSource = {"--screen", "5", "--output", "asm", "--part", "palette"};
    const std::string notSource = "Output file exists and is not a source file of kavrilo.\n";
    const std::string notSameRaw = "Output file exists and is not a raw output of the same screen.\n";
    const std::string notScreen = "Output file exists and is not a screen file.\n";
    const std::string notCartridge = "Output file exists and is not a cartridge of kavrilo.\n";
    const std::vector<std::string> rom = {"--screen", "5", "--output", "rom"};
    // The right size and the letters AB that open an MSX cartridge, but nothing else of ours:
    // those two bytes alone must not be enough to be replaced.
    Bytes otherCartridge(16384, 0);
    otherCartridge[0] = 'A';
    otherCartridge[1] = 'B';
    struct Case {
        std::string what;
        std::vector<std::string> options;
        Bytes existing;
        std::string refusal;  // empty: replaced
    };
    // Both pictures must be in the directory before this table, since made runs the converter
    // while the rows are built. The raw rows turn on size: SCREEN 5's image is 212 * 128 = 27136
    // bytes, so 27135 are refused whatever they hold.
    const Case cases[] = {
        {"C over an empty file", cSource, {}, ""},
        {"C over an earlier assembler source", cSource, made(asmSource, "OTHER.BMP"), ""},
        {"C over a C file of someone else", cSource, bytesOf("/* mine */\nint x;\n"), notSource},
        {"assembler over a BSAVE file", asmSource, made({"--screen", "5"}, "PIC.BMP"), notSource},
        {"raw over a raw image of another picture", sc5Raw, made(sc5Raw, "OTHER.BMP"), ""},
        {"raw over a raw palette", sc5Raw, made({"--screen", "5", "--output", "raw", "--part", "palette"}, "PIC.BMP"),
         notSameRaw},
        {"raw over a file one byte short", sc5Raw, Bytes(212 * 128 - 1, 0), notSameRaw},
        {"ZX0 over a stream of another picture", sc5Zx0, made(sc5Zx0, "OTHER.BMP"), ""},
        {"ZX0 over a stream of another screen", sc5Zx0, made(sc2Zx0, "PIC.BMP"), notSameRaw},
        {"ZX0 over a Pletter stream", sc5Zx0,
         made({"--screen", "5", "--output", "raw", "--compress", "pletter"}, "PIC.BMP"), notSameRaw},
        {"ZX0 over the unpacked image", sc5Zx0, made(sc5Raw, "PIC.BMP"), notSameRaw},
        {"BSAVE over a C source", {"--screen", "5"}, made(cSource, "PIC.BMP"), notScreen},
        {"a cartridge over one of ours", rom, made({"/Q7", "--output", "rom"}, "OTHER.BMP"), ""},
        {"a cartridge over another program's", rom, otherCartridge, notCartridge},
        {"a cartridge over a raw image", rom, made(sc5Raw, "PIC.BMP"), notCartridge},
    };
    for (const Case& test : cases) {
        // An empty vector still creates OUT, with no bytes, which is the case of the empty file.
        // Other rows overwrite what the row before left.
        directory.write("OUT", test.existing);
        const ProgramResult result = convert(directory, test.options, "OUT");
        if (test.refusal.empty()) {
            EXPECT_EQ(result.status, 0) << test.what << ": " << result.output;
            // Equal to a conversion into an empty directory, so nothing of the old file remains,
            // even where that was longer.
            EXPECT_EQ(directory.read("OUT"), made(test.options, "PIC.BMP")) << test.what;
        } else {
            // A refusal must leave the old bytes as they were, and the message must be the whole
            // output.
            EXPECT_EQ(result.status, 1) << test.what;
            EXPECT_EQ(result.output, test.refusal) << test.what;
            EXPECT_EQ(directory.read("OUT"), test.existing) << test.what;
        }
        // Holds after success and refusal alike: no temporary or extra file may be left beside
        // OUT.
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OTHER.BMP", "OUT", "PIC.BMP"})) << test.what;
    }
}

}  // namespace
