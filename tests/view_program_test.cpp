/*
 * Runs the converter and the previewer as programs and compares the pixels of the resulting PNG
 * with known colours. A test puts a BMP or a screen file into a temporary directory, runs the
 * programs there and reads the PNG back. In the converter tests the order is fixed, since the
 * previewer reads the screen file that the converter has just written. Error lines and the help
 * text are checked through runInProcess() instead, which calls the previewer's entry function and
 * keeps its two streams apart.
 */
#include "support/bmp_builder.h"
#include "support/bsave_builder.h"
#include "support/png_read_back.h"
#include "support/program_run.h"
#include "core/messages.h"
#include "view/run_view.h"
#include "view/view_options.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Pixel = std::vector<std::uint8_t>;

ProgramResult runView(const TemporaryDirectory& directory, const std::vector<std::string>& arguments)
{
    return runProgram(KAVRILO_VIEW_EXECUTABLE, arguments, {.workingDirectory = directory.path()});
}

// Eight colours whose /Q1 bytes are 0xFF, 0x1C, 0xE0, 0x03, 0x92, 0x00, 0x78, 0xCE, then a
// line of yellow (0xFC) and a line of (32, 32, 64) (0x25).
std::vector<std::uint8_t> smallPicture()
{
    const Colour first[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0},     {0, 0, 255},
                               {128, 128, 128}, {0, 0, 0},   {200, 100, 50}, {100, 200, 150}};
    BmpBuilder builder(8, 3, 24);
    for (std::uint32_t x = 0; x < 8; ++x) {
        builder.pixel(x, 0, first[x]).pixel(x, 1, {255, 255, 0}).pixel(x, 2, {32, 32, 64});
    }
    return builder.bytes();
}

TEST(ConverterThenPreviewer, ShowsTheConvertedColoursOnAnMsx2)
{
    TemporaryDirectory directory;
    directory.write("pic.bmp", smallPicture());
    ASSERT_EQ(runProgram(KAVRILO_EXECUTABLE, {"/M1", "/Q1", "pic.bmp"}, {.workingDirectory = directory.path()}).status, 0);

    const ProgramResult view = runView(directory, {"pic.SC8"});
    EXPECT_EQ(view.status, 0);
    EXPECT_EQ(view.output, "");
    const ReadBackPng png = readBackPng(directory.read("pic.SC8.png"));
    ASSERT_TRUE(png.valid) << png.problem;
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 3u);
    // A SCREEN 8 byte holds three bits of green, three of red and two of blue. 0x78 is green 3,
    // red 6 and blue 0, which on a scale of 7 gives 3 * 255 / 7 = 109 and 6 * 255 / 7 = 218,
    // fractions dropped. The two blue bits stand for the levels 0, 2, 4 and 7, so the blue 2 of
    // 0x92 shows as 4 * 255 / 7 = 145.
    const Pixel firstLine[] = {{255, 255, 255}, {255, 0, 0}, {0, 255, 0},    {0, 0, 255},
                               {145, 145, 145}, {0, 0, 0},   {218, 109, 0}, {109, 218, 145}};
    for (std::uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(png.pixel(x, 0), firstLine[x]) << x;
        EXPECT_EQ(png.pixel(x, 1), (Pixel{255, 255, 0})) << x;
        EXPECT_EQ(png.pixel(x, 2), (Pixel{36, 36, 72})) << x;
    }
    for (std::uint32_t x = 8; x < 256; ++x) {
        ASSERT_EQ(png.pixel(x, 1), (Pixel{0, 0, 0})) << "the converter leaves bytes past the picture black: " << x;
    }
}

TEST(ConverterThenPreviewer, ScaledWithAspectOnAnMsx2Plus)
{
    TemporaryDirectory directory;
    directory.write("pic.bmp", smallPicture());
    ASSERT_EQ(runProgram(KAVRILO_EXECUTABLE, {"/Q1", "pic.bmp", "pic.sc8"}, {.workingDirectory = directory.path()}).status, 0);

    ASSERT_EQ(runView(directory, {"--machine", "msx2plus", "--scale=2", "--aspect", "pic.sc8", "big.png"}).status, 0);
    const ReadBackPng png = readBackPng(directory.read("big.png"));
    ASSERT_TRUE(png.valid) << png.problem;
    ASSERT_EQ(png.width, 585u);  // 512 * 8 / 7, rounded
    ASSERT_EQ(png.height, 6u);
    // Of the 585 columns, 7 and 8 show source pixel 3 (blue) and 9 and 10 pixel 4 (0x92, grey
    // 148 on an MSX2+), whose centres lie within those pixels.
    for (std::uint32_t y = 0; y < 2; ++y) {
        EXPECT_EQ(png.pixel(7, y), (Pixel{0, 0, 255}));
        EXPECT_EQ(png.pixel(8, y), (Pixel{0, 0, 255}));
        EXPECT_EQ(png.pixel(9, y), (Pixel{148, 148, 148}));
        EXPECT_EQ(png.pixel(10, y), (Pixel{148, 148, 148}));
        // A column takes the source pixel under its centre: for column 11 that is 11.5 * 256 / 585
        // = 5.03, so pixel 5, which is black. For column 10 it is 4.59, still pixel 4.
        EXPECT_EQ(png.pixel(11, y), (Pixel{0, 0, 0}));
    }
    EXPECT_EQ(png.pixel(0, 5), (Pixel{32, 32, 74}));
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"big.png", "pic.bmp", "pic.sc8"}));
}

TEST(ConverterThenPreviewer, ShowsAScreen12Conversion)
{
    // Two groups: four greys (bytes 72 70 72 70) and three blues with a white (7E 7E 7E DE).
    BmpBuilder builder(8, 1, 24);
    for (std::uint32_t x = 0; x < 4; ++x) {
        builder.pixel(x, 0, {128, 128, 128}).pixel(x + 4, 0, x < 3 ? Colour{0, 0, 255} : Colour{255, 255, 255});
    }
    TemporaryDirectory directory;
    directory.write("pic.bmp", builder.bytes());
    ASSERT_EQ(runProgram(KAVRILO_EXECUTABLE, {"/Q4", "pic.bmp"}, {.workingDirectory = directory.path()}).status, 0);

    ASSERT_EQ(runView(directory, {"pic.SCC"}).status, 0);
    const ReadBackPng png = readBackPng(directory.read("pic.SCC.png"));
    ASSERT_TRUE(png.valid) << png.problem;
    ASSERT_EQ(png.height, 1u);
    // Four pixels share one chroma, so the white after three blues cannot come back white. In 7E
    // 7E 7E DE the low three bits of the bytes make K and J, here both -10, and the high five bits
    // are Y, 15 for the blues. Red is Y + J = 5 and blue 5Y/4 - J/2 - K/4 = 26, which out of 31
    // give 41 and 213. The last pixel has Y = 27: red and green are 17 (139), and blue is cut to
    // 31 (255).
    const Pixel expected[] = {{131, 131, 131}, {131, 131, 131}, {131, 131, 131}, {131, 131, 131},
                              {41, 41, 213},   {41, 41, 213},   {41, 41, 213},   {139, 139, 255}};
    for (std::uint32_t x = 0; x < 8; ++x) {
        EXPECT_EQ(png.pixel(x, 0), expected[x]) << x;
    }
}

// Pictures of colours that each screen shows exactly come back as they were: SCREEN 5 from its
// palette, SCREEN 10 and 11 with the pixels that share a group with another chroma from theirs.
// Below the picture the files hold colour 0 (SCREEN 5) or YJK zeros, black either way.
TEST(ConverterThenPreviewer, ShowsThePaletteScreensAsThePicture)
{
    struct Case {
        std::vector<std::string> options;
        std::string file;
        std::vector<Colour> colours;
    };
    // The SCREEN 5 colours are built from sevenths of 255 with the fraction dropped (36, 72, 145,
    // 218), the levels its palette can hold; a value between them would come back changed.
    const Case cases[] = {
        {{"--screen", "5"}, "pic.SC5", {{255, 0, 0}, {0, 255, 0}, {36, 72, 218}, {145, 145, 145}, {255, 255, 255}}},
        {{"--screen=10", "--dither=none"}, "pic.SCA", {{255, 0, 0}, {0, 255, 0}}},
        {{"--screen", "11", "--dither", "none"}, "pic.SCB", {{255, 0, 0}, {0, 255, 0}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.file);
        // Stripes of three pixels: every edge of the SCREEN 10 and 11 pictures lies inside a group.
        BmpBuilder builder(24, 2, 24);
        for (std::uint32_t x = 0; x < 24; ++x) {
            // The second line is the first moved on by one stripe, so the check below can use x /
            // 3 + y for both. With five colours the sixth stripe, x = 15 to 17, starts again at
            // the first.
            builder.pixel(x, 0, test.colours[x / 3 % test.colours.size()]).pixel(x, 1, test.colours[(x / 3 + 1) % test.colours.size()]);
        }
        TemporaryDirectory directory;
        directory.write("pic.bmp", builder.bytes());
        std::vector<std::string> arguments = test.options;
        arguments.push_back("pic.bmp");
        ASSERT_EQ(runProgram(KAVRILO_EXECUTABLE, arguments, {.workingDirectory = directory.path()}).status, 0);
        ASSERT_EQ(runView(directory, {test.file}).status, 0);
        const ReadBackPng png = readBackPng(directory.read(test.file + ".png"));
        ASSERT_TRUE(png.valid) << png.problem;
        ASSERT_EQ(png.width, 256u);
        // The picture has two lines, but the preview shows the full screen here, unlike the SCREEN
        // 8 and 12 conversions above, which end with the picture.
        ASSERT_EQ(png.height, 212u);
        for (std::uint32_t y = 0; y < 2; ++y) {
            for (std::uint32_t x = 0; x < 24; ++x) {
                const Colour colour = test.colours[(x / 3 + y) % test.colours.size()];
                EXPECT_EQ(png.pixel(x, y), (Pixel{colour.red, colour.green, colour.blue})) << x << ", " << y;
            }
        }
        EXPECT_EQ(png.pixel(24, 0), (Pixel{0, 0, 0}));
        EXPECT_EQ(png.pixel(100, 150), (Pixel{0, 0, 0}));
    }
}

TEST(Previewer, ShowsAScreen12File)
{
    TemporaryDirectory directory;
    std::vector<std::uint8_t> file = screenFile(2);
    const std::uint8_t group[] = {0x52, 0x50, 0x93, 0x10};
    std::copy(std::begin(group), std::end(group), file.begin() + 7 + 256 + 8);
    directory.write("PIC.SCC", file);

    ASSERT_EQ(runView(directory, {"PIC.SCC"}).status, 0);
    const ReadBackPng png = readBackPng(directory.read("PIC.SCC.png"));
    ASSERT_TRUE(png.valid) << png.problem;
    ASSERT_EQ(png.width, 256u);
    ASSERT_EQ(png.height, 2u);
    // The low bits give K = 2 and J = 3, and Y is 10 for this pixel: red 13, green 12 and blue
    // 12.5 - 1.5 - 0.5 = 10.5, taken as 11. On a scale of 31 these are 106, 98 and 90.
    EXPECT_EQ(png.pixel(8, 1), (Pixel{106, 98, 90}));
    EXPECT_EQ(png.pixel(10, 1), (Pixel{172, 164, 172}));
    EXPECT_EQ(png.pixel(11, 1), (Pixel{41, 32, 8}));
    EXPECT_EQ(png.pixel(8, 0), (Pixel{0, 0, 0}));
}

TEST(Previewer, ErrorsWriteNothingAndEndWithStatusOne)
{
    struct Case {
        std::vector<std::string> arguments;
        const char* file;
        std::vector<std::uint8_t> contents;
    };
    std::vector<std::uint8_t> notBsave = screenFile(1);
    notBsave[0] = 0xFD;
    std::vector<std::uint8_t> shortBody = screenFile(212);
    shortBody.resize(shortBody.size() - 1);
    // pic.bmp is refused for its extension, as no mode is given. The last two entries name the
    // input as the output, the second by way of './', where comparing the two names as text would
    // find no match.
    const Case cases[] = {
        {{"bad.SC8"}, "bad.SC8", notBsave},
        {{"short.SC8"}, "short.SC8", shortBody},
        {{"pic.bmp"}, "pic.bmp", screenFile(1)},
        {{"--mode", "12", "--machine", "msx2", "pic.SCC"}, "pic.SCC", screenFile(1)},
        {{"missing.SC8"}, "other.SC8", screenFile(1)},
        {{"--scale", "9", "pic.SC8"}, "pic.SC8", screenFile(1)},
        {{"pic.SC8", "no-such-dir/pic.png"}, "pic.SC8", screenFile(1)},
        {{"--mode", "8", "pic.png", "pic.png"}, "pic.png", screenFile(1)},
        {{"pic.SC8", "./pic.SC8"}, "pic.SC8", screenFile(1)},
    };
    for (const Case& testCase : cases) {
        TemporaryDirectory directory;
        directory.write(testCase.file, testCase.contents);
        const ProgramResult result = runView(directory, testCase.arguments);
        EXPECT_EQ(result.status, 1) << testCase.arguments.back();
        EXPECT_EQ(result.output, "") << testCase.arguments.back();
        EXPECT_EQ(directory.entries(), std::vector<std::string>{testCase.file}) << testCase.arguments.back();
        EXPECT_EQ(directory.read(testCase.file), testCase.contents) << testCase.arguments.back();
    }
}

struct InProcessRun {
    int status;
    std::string output;
    std::string errors;
};

// Runs in the working directory of the test itself, not in a temporary one, so a case needs an
// absolute path unless its line is refused before a file is used.
InProcessRun runInProcess(const std::vector<std::string>& words)
{
    std::vector<const char*> argv{"kavrilo-view"};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    std::ostringstream output;
    std::ostringstream errors;
    const int status = runKavriloView(static_cast<int>(argv.size()), argv.data(), output, errors);
    return {status, output.str(), errors.str()};
}

TEST(Previewer, ReportsAnErrorAsOneLineOnTheErrorStream)
{
    TemporaryDirectory directory;
    const std::string missing = (directory.path() / "missing.SC8").string();
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{missing}, missing + ": cannot read the file (missing, unreadable or not a regular file)"},
        {{"--scale", "0", "x.SC8"}, "--scale: the scale is a whole number from 1 to 8 (0)"},
        {{"--frobnicate", "x.SC8"}, "--frobnicate: unknown option (try 'kavrilo-view --help')"},
        {{}, "no input file named (try 'kavrilo-view --help')"},
    };
    for (const auto& [words, line] : cases) {
        const InProcessRun run = runInProcess(words);
        EXPECT_EQ(run.status, 1) << line;
        EXPECT_EQ(run.output, "") << line;
        // Compares the whole stream, so a second line or a missing newline fails as well.
        EXPECT_EQ(run.errors, "kavrilo-view: " + line + "\n");
    }
}

TEST(Previewer, HelpAndVersionGoToStandardOutput)
{
    const InProcessRun help = runInProcess({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.output, viewHelpText("kavrilo-view"));
    EXPECT_EQ(help.errors, "");

    TemporaryDirectory directory;
    const ProgramResult viewer = runView(directory, {"--version"});
    const ProgramResult converter = runProgram(KAVRILO_EXECUTABLE, {"--version"});
    EXPECT_EQ(viewer.status, 0);
    EXPECT_EQ(viewer.output, std::string("kavrilo-view ") + KAVRILO_TEST_VERSION + "\n");
    EXPECT_EQ(converter.output, std::string("kavrilo ") + KAVRILO_TEST_VERSION + "\n");
}

}  // namespace
