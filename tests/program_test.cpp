// The converter as a user runs it: console text, exit status and the files left behind.
#include "support/bmp_builder.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace kavrilo;

namespace {

// Runs the built converter on pictures in a temporary directory and checks its text, its exit
// status and the directory's contents afterwards. This helper starts it with that directory as the
// working directory, replacing any set in the options, so relative names and derived outputs land
// there. Expected pixels are worked out from the source colours by the small functions below,
// which know the file layout: a 7-byte header, then 256 bytes a line.
ProgramResult kavrilo(const TemporaryDirectory& directory, const std::vector<std::string>& arguments,
                      ProgramOptions options = {})
{
    options.workingDirectory = directory.path();
    return runProgram(KAVRILO_EXECUTABLE, arguments, options);
}

std::uint8_t sc8(Colour colour)
{
    // Three bits of green go to bits 7 to 5, three of red to bits 4 to 2, two of blue to bits 1
    // and 0. Full red is 0x1C, full blue 0x03, and a grey of 127 gives 0x60 | 0x0C | 0x01 = 0x6D.
    return static_cast<std::uint8_t>((colour.green & 0xE0) | (colour.red & 0xE0) >> 3 | colour.blue >> 6);
}

std::vector<std::uint8_t> headerFor(std::uint16_t lines)
{
    // The address of the last byte when the picture starts at 0, stored low byte first. For 212
    // lines it is 54271 = 0xD3FF, so the header has 0xFF, 0xD3.
    const auto end = static_cast<std::uint16_t>(lines * 256 - 1);
    return {0xFE, 0, 0, static_cast<std::uint8_t>(end), static_cast<std::uint8_t>(end >> 8), 0, 0};
}

std::uint8_t bodyByte(const std::vector<std::uint8_t>& file, std::size_t line, std::size_t x)
{
    // The checked access throws if the file is too short, which fails the test instead of reading
    // past the end.
    return file.at(7 + 256 * line + x);
}

Colour paletteColour(std::size_t index)
{
    // The products wrap at 256: entry 7 has red 259 - 256 = 3. The factor 37 is odd, so red alone
    // already differs between any two of 256 entries.
    return {static_cast<std::uint8_t>(index * 37), static_cast<std::uint8_t>(255 - index * 11),
            static_cast<std::uint8_t>(index * 73)};
}

TEST(Program, OneToOneAtEveryBitDepth)
{
    for (const std::uint8_t bitCount : {1, 4, 8, 24}) {
        // One row and 45 columns more than the screen holds, so only the top left 256 x 212 pixels
        // are kept. At each of the four depths a row of 301 pixels also needs padding to BMP's
        // multiple of 4 bytes: 903 bytes become 904 at 24 bits.
        const std::uint32_t width = 301;
        const std::uint32_t height = 213;
        BmpBuilder builder(width, height, bitCount);
        // A 24-bit picture has no palette. The count of 0 is never used as a divisor, since both
        // remainders are taken only for the palette depths.
        const std::size_t colours = bitCount == 24 ? 0 : std::size_t{1} << bitCount;
        for (std::size_t entry = 0; entry < colours; ++entry) {
            builder.colour(entry, paletteColour(entry));
        }
        auto colourAt = [&](std::uint32_t x, std::uint32_t y) {
            return bitCount == 24 ? Colour{static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y),
                                              static_cast<std::uint8_t>(x ^ y)}
                                  : paletteColour((x * 7 + y * 3) % colours);
        };
        for (std::uint32_t y = 0; y < height; ++y) {
            for (std::uint32_t x = 0; x < width; ++x) {
                if (bitCount == 24) {
                    builder.pixel(x, y, colourAt(x, y));
                } else {
                    // The index formula must stay the same as the one in colourAt, which the
                    // comparison below relies on.
                    builder.index(x, y, static_cast<std::uint8_t>((x * 7 + y * 3) % colours));
                }
            }
        }
        TemporaryDirectory directory;
        directory.write("PIC.BMP", builder.bytes());
        const ProgramResult result = kavrilo(directory, {"PIC.BMP"});
        ASSERT_EQ(result.status, 0) << result.output;
        EXPECT_EQ(result.output, "");
        // The output name comes from the input's, and the full listing shows that no temporary
        // file stays behind.
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8"}));
        const std::vector<std::uint8_t> file = directory.read("PIC.SC8");
        ASSERT_EQ(file.size(), 7U + 212 * 256);
        // The temporary header lives until the end of the whole expression, so its iterator is
        // valid throughout the comparison.
        EXPECT_TRUE(std::equal(file.begin(), file.begin() + 7, headerFor(212).begin()));
        for (std::uint32_t y = 0; y < 212; ++y) {
            for (std::uint32_t x = 0; x < 256; ++x) {
                // The bit count is widened to int because a uint8_t would be printed as a
                // character.
                ASSERT_EQ(bodyByte(file, y, x), sc8(colourAt(x, y))) << int{bitCount} << " bits, " << x << ", " << y;
            }
        }
    }
}

TEST(Program, StretchedHalvingAveragesEachTwoByTwoBlock)
{
    // The standard fixes this generator's sequence for a given seed, and braces evaluate from left
    // to right, so the picture is the same on every platform.
    std::mt19937 random(7);
    BmpBuilder builder(512, 424, 24);
    std::vector<std::vector<Colour>> pixels(424, std::vector<Colour>(512));
    for (std::uint32_t y = 0; y < 424; ++y) {
        for (std::uint32_t x = 0; x < 512; ++x) {
            pixels[y][x] = {static_cast<std::uint8_t>(random()), static_cast<std::uint8_t>(random()),
                            static_cast<std::uint8_t>(random())};
            builder.pixel(x, y, pixels[y][x]);
        }
    }
    TemporaryDirectory directory;
    directory.write("PIC.BMP", builder.bytes());
    ASSERT_EQ(kavrilo(directory, {"/M2", "PIC.BMP", "OUT.SC8"}).status, 0);
    const std::vector<std::uint8_t> file = directory.read("OUT.SC8");
    ASSERT_EQ(file.size(), 7U + 212 * 256);
    for (std::uint32_t line = 0; line < 212; ++line) {
        for (std::uint32_t x = 0; x < 256; ++x) {
            unsigned red = 0, green = 0, blue = 0;
            for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{1, 0}, std::pair{0, 1}, std::pair{1, 1}}) {
                const Colour& pixel = pixels[2 * line + dy][2 * x + dx];
                red += pixel.red;
                green += pixel.green;
                blue += pixel.blue;
            }
            // The mean is cut, not rounded, and taken before the colour is reduced. A red sum of
            // 127 gives 31, which falls in the lowest of the 8 levels; rounded to 32 it would
            // reach the next one.
            const Colour mean{static_cast<std::uint8_t>(red / 4), static_cast<std::uint8_t>(green / 4),
                                 static_cast<std::uint8_t>(blue / 4)};
            ASSERT_EQ(bodyByte(file, line, x), sc8(mean)) << x << ", " << line;
        }
    }
}

TEST(Program, AspectKeptPlansResampleTheLastRowOrPixel)
{
    // Width-filling: 512 x 300 gives 188 lines, and the last one holds row 299 alone.
    BmpBuilder wide(512, 300, 24);
    // Only the last row is white, so any white in the output shows where that row went.
    wide.fill([](std::uint32_t, std::uint32_t y) { return y == 299 ? Colour{255, 255, 255} : Colour{}; });
    TemporaryDirectory directory;
    directory.write("WIDE.BMP", wide.bytes());
    ASSERT_EQ(kavrilo(directory, {"/m3", "WIDE.BMP"}).status, 0);
    const std::vector<std::uint8_t> wideFile = directory.read("WIDE.SC8");
    // 7 + 188 * 256 bytes.
    ASSERT_EQ(wideFile.size(), 48135U);
    EXPECT_TRUE(std::equal(wideFile.begin(), wideFile.begin() + 7, headerFor(188).begin()));
    for (std::size_t x = 0; x < 256; ++x) {
        ASSERT_EQ(bodyByte(wideFile, 187, x), 0xFF);
        ASSERT_EQ(bodyByte(wideFile, 186, x), sc8({127, 127, 127}));  // rows 298 and 299
    }

    // Height-filling: 640 x 480 gives 227 pixels, and pixel 226 holds column 639 alone.
    BmpBuilder tall(640, 480, 24);
    // Only the last column is blue and the rest red, so the amount of blue in a pixel tells its
    // share of that column.
    tall.fill([](std::uint32_t x, std::uint32_t) { return x == 639 ? Colour{0, 0, 255} : Colour{255, 0, 0}; });
    directory.write("TALL.BMP", tall.bytes());
    ASSERT_EQ(kavrilo(directory, {"/M3", "TALL.BMP"}).status, 0);
    const std::vector<std::uint8_t> tallFile = directory.read("TALL.SC8");
    ASSERT_EQ(tallFile.size(), 54279U);
    for (std::size_t line = 0; line < 212; ++line) {
        ASSERT_EQ(bodyByte(tallFile, line, 0), 0x1C);
        // Two red columns and a blue one give 510 / 3 = 170 and 255 / 3 = 85.
        ASSERT_EQ(bodyByte(tallFile, line, 225), sc8({170, 0, 85}));  // columns 637, 638, 639
        ASSERT_EQ(bodyByte(tallFile, line, 226), 0x03);
        for (std::size_t x = 227; x < 256; ++x) {
            // Lines are still stored 256 bytes long; what the picture does not reach is filled
            // with 0.
            ASSERT_EQ(bodyByte(tallFile, line, x), 0);
        }
    }
}

TEST(Program, ShowsProgressWithD1)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", BmpBuilder(4, 2, 24).bytes());
    const ProgramResult result = kavrilo(directory, {"/D1", "PIC.BMP"});
    EXPECT_EQ(result.status, 0);
    // The escape sequence moves the cursor up one line, so each count overwrites the one before.
    // It also follows the last count.
    EXPECT_EQ(result.output, "output: 1 / 2 line(s)\n\x1b[1Aoutput: 2 / 2 line(s)\n\x1b[1A");
}

TEST(Program, AnInputNamedLikeItsOutputIsNotOverwritten)
{
    TemporaryDirectory directory;
    const std::vector<std::uint8_t> picture = BmpBuilder(8, 8, 24).bytes();
    directory.write("PIC.SC8", picture);
    // A hard link is a second name for the same file, so comparing the names would not notice that
    // input and output are one.
    std::filesystem::create_hard_link(directory.path() / "PIC.SC8", directory.path() / "LINK.BMP");
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"PIC.SC8"}, {"LINK.BMP", "PIC.SC8"}, {"/Q4", "LINK.BMP", "PIC.SC8"}}) {
        const ProgramResult result = kavrilo(directory, arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.output, "Output file is the input file.\n");
        // The input must survive byte for byte, not just still exist.
        EXPECT_EQ(directory.read("PIC.SC8"), picture);
    }
}

TEST(Program, AFailedWriteKeepsThePreviousFileAndLeavesNoStrayFile)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", BmpBuilder(16, 212, 24).bytes());
    const std::vector<std::uint8_t> previous{0xFE, 2, 3, 4};
    directory.write("PIC.SC8", previous);
    ProgramOptions nearlyFullDisk;
    nearlyFullDisk.fileSizeLimit = 30000;  // the screen file needs 54,279 bytes
    const ProgramResult result = kavrilo(directory, {"PIC.BMP"}, nearlyFullDisk);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "File write error.\n");
    // The listing would show a partly written file under any other name; the next check shows that
    // the old output was not touched.
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8"}));
    EXPECT_EQ(directory.read("PIC.SC8"), previous);

    // On Linux every write to /dev/full fails for lack of space. The two dashes make the word a
    // name, as a leading slash can also mark an option.
    const ProgramResult full = kavrilo(directory, {"PIC.BMP", "--", "/dev/full"});
    EXPECT_EQ(full.status, 1);
    EXPECT_EQ(full.output, "File write error.\n");
}

TEST(Program, HelpAndVersionSucceed)
{
    TemporaryDirectory directory;
    const ProgramResult help = kavrilo(directory, {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: kavrilo [OPTION]... PICTURE [OUTPUT]\n")) << help.output;
    const ProgramResult shortHelp = kavrilo(directory, {"-h"});
    EXPECT_EQ(shortHelp.status, 0);
    // Both spellings must print the same text, so only the first is checked for its content.
    EXPECT_EQ(shortHelp.output, help.output);
    const ProgramResult version = kavrilo(directory, {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.output, std::string("kavrilo ") + KAVRILO_TEST_VERSION + "\n");
}

TEST(Program, AbsolutePathsAreNamesWithOrWithoutTheEndOfOptions)
{
    TemporaryDirectory directory;
    const std::filesystem::path input = directory.write("pic.bmp", BmpBuilder(4, 4, 24).bytes());
    // Here the dashes settle that the path is a name; the runs further down give absolute paths
    // without them.
    const ProgramResult afterDashes = kavrilo(directory, {"/Q1", "--", input.string()});
    EXPECT_EQ(afterDashes.status, 0) << afterDashes.output;
    EXPECT_TRUE(std::filesystem::exists(directory.path() / "pic.SC8"));

    // As `find "$PWD" -name '*.bmp' | xargs kavrilo` gives them, and a new output beside.
    std::filesystem::remove(directory.path() / "pic.SC8");
    const ProgramResult derived = kavrilo(directory, {"/Q4", input.string()});
    EXPECT_EQ(derived.status, 0) << derived.output;
    const std::string output = (directory.path() / "new.scr").string();
    // The output does not exist yet and the option comes after both names; neither may turn the
    // path into an option.
    const ProgramResult named = kavrilo(directory, {input.string(), output, "/M2"});
    EXPECT_EQ(named.status, 0) << named.output;
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"new.scr", "pic.SCC", "pic.bmp"}));
    // With /M2 even a 4 x 4 picture fills all 212 lines.
    EXPECT_EQ(directory.read("new.scr").size(), 7U + 212 * 256);
}

// The words are names, as their directory above the missing ones exists: the picture's or the
// output's own error ends the run, and nothing is written.
TEST(Program, AMissingDirectoryInAnAbsolutePathFailsAsTheFileDoes)
{
    TemporaryDirectory directory;
    const std::string input = directory.write("pic.bmp", BmpBuilder(4, 4, 24).bytes()).string();
    const std::string missing = (directory.path() / "missing").string();
    // One and two missing levels above an output, then a missing input with and without an output
    // name. With the input missing, the read error is the one reported.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{input, missing + "/out.SC8"}, "File write error."},
        {{"/M3", input, missing + "/deeper/out.SC8"}, "File write error."},
        {{missing + "/pic.bmp", "out.SC8"}, "File read error."},
        {{missing + "/pic.bmp"}, "File read error."},
    };
    for (const auto& [arguments, message] : cases) {
        const ProgramResult result = kavrilo(directory, arguments);
        EXPECT_EQ(result.status, 1) << arguments.back();
        EXPECT_EQ(result.output, message + "\n") << arguments.back();
        // The directory must hold the input alone: no output and no newly made directory.
        EXPECT_EQ(directory.entries(), std::vector<std::string>{"pic.bmp"}) << arguments.back();
    }
}

TEST(Program, AnyInputNameConverts)
{
    TemporaryDirectory directory;
    for (const char* name : {"photo.jpeg", "scan", ".hidden"}) {
        directory.write(name, BmpBuilder(4, 4, 24).bytes());
    }
    for (const char* name : {"photo.jpeg", "scan", ".hidden"}) {
        const ProgramResult result = kavrilo(directory, {name});
        EXPECT_EQ(result.status, 0) << name << ": " << result.output;
    }
    // An extension is replaced, and a name without one gets .SC8 added. The dot that starts
    // .hidden does not count as an extension. The listing is in byte order, so photo.SC8 comes
    // before photo.jpeg.
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{".hidden", ".hidden.SC8", "photo.SC8", "photo.jpeg", "scan",
                                                             "scan.SC8"}));
}

}  // namespace
