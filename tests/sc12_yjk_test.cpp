/*
 * Checks the YJK encoding of /Q4, /Q5 and /Q6 in widening steps: the numbers computed for one
 * group, the bytes written into a line, the line encoder chosen by quality, and the complete
 * screen file, made first in memory and then by the program itself. The same few groups run
 * through these steps, so their expected bytes stand in several tables and must agree. Line
 * buffers start out filled with a marker, which shows how far the encoder wrote. The file tests
 * use a picture seven pixels wide, so that each line's second group depends on the black padding.
 */
#include "encode/line/sc12_yjk.h"

#include "app/convert_picture.h"
#include "core/colour_line.h"
#include "encode/line/encode_line.h"
#include "support/bmp_builder.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using GroupBytes = std::array<std::uint8_t, YJK_GROUP_PIXELS>;

// Not zero, so that zeros written behind the last group would show too.
constexpr std::uint8_t UNTOUCHED = 0xA5;  // what a line holds before the encoder runs

Colour sample(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    return Colour{red, green, blue};
}

const Colour GREY = sample(128, 128, 128);
const Colour RED = sample(255, 0, 0);
const Colour BLUE = sample(0, 0, 255);
const Colour WHITE = sample(255, 255, 255);
const Colour BLACK = sample(0, 0, 0);
const Colour YELLOW = sample(255, 255, 0);

// The groups copy the colours above, and namespace constants are initialised in the order of their
// definitions, so they must stay below them and above the tables that use them.
const GroupColours GREY_GROUP{GREY, GREY, GREY, GREY};
const GroupColours RED_BLACK_GROUP{RED, RED, BLACK, BLACK};
const GroupColours BLUE_WHITE_GROUP{BLUE, BLUE, BLUE, WHITE};
const GroupColours YELLOW_BLACK_GROUP{YELLOW, YELLOW, YELLOW, BLACK};

OutputLine untouchedLine()
{
    OutputLine line;
    line.fill(UNTOUCHED);
    return line;
}

GroupBytes bytesAt(const OutputLine& line, std::size_t x)
{
    // Needs x + 3 to lie within the line, as the index is not checked.
    return GroupBytes{line[x], line[x + 1], line[x + 2], line[x + 3]};
}

// ASSERT_EQ leaves only this helper, at the first byte that differs; the calling test runs on,
// with the failure recorded.
void expectUntouchedFrom(const OutputLine& line, std::size_t first)
{
    for (std::size_t x = first; x < line.size(); ++x) {
        ASSERT_EQ(line[x], UNTOUCHED) << "byte " << x;
    }
}

struct WorkedGroup {
    const char* pixels;
    GroupColours colours;
    std::uint8_t quality;
    // Both are signed six-bit numbers in the stored bytes. The /Q4 rows follow from the sum of red
    // - y (J) or green - y (K) over the four pixels, divided by 32 and truncated toward zero: pure
    // red has 4 * (255 - 63) = 768, so J = 24.
    std::int32_t j;
    std::int32_t k;
    // On the scale 0..255, of which a byte keeps y / 8. The /Q4 rows equal red / 4 + green / 8 +
    // blue / 2 with each term truncated on its own: dark brown (101, 50, 1) gives 25 + 6 + 0 = 31,
    // where dividing the whole sum once would give 32.
    std::array<std::int32_t, YJK_GROUP_PIXELS> y;  // after any adjustment
    // The high five bits hold y / 8; the low three hold, from the first byte to the fourth, K's
    // low half, K's high half, J's low half and J's high half. Pure red: K = -7 is 111001 in six
    // bits, so 1 and 7; J = 24 is 011000, so 0 and 3; with y / 8 = 7 above them, the bytes are 39,
    // 3F, 38, 3B in hexadecimal.
    GroupBytes bytes;
};

const WorkedGroup WORKED_GROUPS[] = {
    // A uniform grey gives J = K = 2, not 0; /Q5 and /Q6 still darken it (d = -132 each).
    {"grey", GREY_GROUP, 4, 2, 2, {112, 112, 112, 112}, {0x72, 0x70, 0x72, 0x70}},
    {"grey", GREY_GROUP, 5, 2, 2, {109, 109, 109, 109}, {0x6A, 0x68, 0x6A, 0x68}},
    {"grey", GREY_GROUP, 6, 2, 2, {109, 109, 109, 109}, {0x6A, 0x68, 0x6A, 0x68}},
    // The dg sum -252 truncates to K = -7, not -8; the adjusted y of 56 keeps the same Y as 63.
    {"pure red", {RED, RED, RED, RED}, 4, 24, -7, {63, 63, 63, 63}, {0x39, 0x3F, 0x38, 0x3B}},
    {"pure red", {RED, RED, RED, RED}, 5, 24, -7, {56, 56, 56, 56}, {0x39, 0x3F, 0x38, 0x3B}},
    {"pure red", {RED, RED, RED, RED}, 6, 24, -7, {56, 56, 56, 56}, {0x39, 0x3F, 0x38, 0x3B}},
    {"white", {WHITE, WHITE, WHITE, WHITE}, 4, 4, 4, {221, 221, 221, 221}, {0xDC, 0xD8, 0xDC, 0xD8}},
    {"black", {BLACK, BLACK, BLACK, BLACK}, 4, 0, 0, {0, 0, 0, 0}, {0x00, 0x00, 0x00, 0x00}},
    // Corrections d = -1245 and -641 truncate to -30 and -15, not -31 and -16.
    {"mixed",
     {sample(200, 120, 40), sample(180, 100, 60), sample(60, 160, 220), sample(20, 20, 20)}, 4, 3, 2,
     {85, 87, 145, 17}, {0x52, 0x50, 0x93, 0x10}},
    {"mixed",
     {sample(200, 120, 40), sample(180, 100, 60), sample(60, 160, 220), sample(20, 20, 20)}, 5, 3, 2,
     {114, 98, 115, 2}, {0x72, 0x60, 0x73, 0x00}},
    {"mixed",
     {sample(200, 120, 40), sample(180, 100, 60), sample(60, 160, 220), sample(20, 20, 20)}, 6, 4, 2,
     {112, 96, 113, 0}, {0x72, 0x60, 0x74, 0x00}},
    // Sums of -347 give J = K = -10, not -11; the white pixel reaches 309 (/Q5) and 277 (/Q6),
    // both stored as 255.
    {"three blue, one white", BLUE_WHITE_GROUP, 4, -10, -10, {127, 127, 127, 221}, {0x7E, 0x7E, 0x7E, 0xDE}},
    {"three blue, one white", BLUE_WHITE_GROUP, 5, -10, -10, {86, 86, 86, 255}, {0x56, 0x56, 0x56, 0xFE}},
    {"three blue, one white", BLUE_WHITE_GROUP, 6, -5, -5, {54, 54, 54, 255}, {0x33, 0x37, 0x33, 0xFF}},
    {"dark brown", {sample(101, 50, 1), sample(101, 50, 1), sample(101, 50, 1), sample(101, 50, 1)}, 4, 8, 2,
     {31, 31, 31, 31}, {0x1A, 0x18, 0x18, 0x19}},
    // /Q6: NJ = 48768 needs more than 16 bits.
    {"two red, two black", RED_BLACK_GROUP, 4, 12, -3, {63, 63, 0, 0}, {0x3D, 0x3F, 0x04, 0x01}},
    {"two red, two black", RED_BLACK_GROUP, 5, 12, -3, {62, 62, 0, 0}, {0x3D, 0x3F, 0x04, 0x01}},
    {"two red, two black", RED_BLACK_GROUP, 6, 15, -5, {64, 64, 0, 0}, {0x43, 0x47, 0x07, 0x01}},
    // The black pixel falls to -99 (/Q5) and -119 (/Q6), both stored as 0.
    {"three yellow, one black", YELLOW_BLACK_GROUP, 4, 15, 15, {94, 94, 94, 0}, {0x5F, 0x59, 0x5F, 0x01}},
    {"three yellow, one black", YELLOW_BLACK_GROUP, 5, 15, 15, {123, 123, 123, 0}, {0x7F, 0x79, 0x7F, 0x01}},
    {"three yellow, one black", YELLOW_BLACK_GROUP, 6, 18, 18, {104, 104, 104, 0}, {0x6A, 0x6A, 0x6A, 0x02}},
    // Not from the tables above: br of (0, 3, 255) is 0 + 1 + 31 = 32 with each term divided on
    // its own (33 from (0 + 12 + 255) / 8, which gives J = -13); NJ / (8 W) = -36576 / 2816
    // truncates to -12.
    {"three (0, 3, 255), one black", {sample(0, 3, 255), sample(0, 3, 255), sample(0, 3, 255), BLACK}, 6, -12, -12,
     {101, 101, 101, 74}, {0x64, 0x66, 0x64, 0x4E}},
};

TEST(EncodeSc12Yjk, WorkedGroupsGiveTheirChromaLuminanceAndBytes)
{
    for (const WorkedGroup& worked : WORKED_GROUPS) {
        SCOPED_TRACE(std::string(worked.pixels) + ", /Q" + std::to_string(worked.quality));
        // The numbers are compared before the bytes, since the bytes drop the low three bits of y
        // and would hide a small error in it.
        const YjkGroup group = computeYjkGroup(worked.quality, worked.colours);
        EXPECT_EQ(group.j, worked.j);
        EXPECT_EQ(group.k, worked.k);
        EXPECT_EQ(group.y, worked.y);

        OutputLine line = untouchedLine();
        encodeSc12Yjk(worked.quality, worked.colours, line);
        EXPECT_EQ(bytesAt(line, 0), worked.bytes);
        expectUntouchedFrom(line, 4);
    }
}

TEST(EncodeSc12Yjk, PadsTheLastGroupOfWidthSixWithSilentBlack)
{
    const Colour leftover{100, 200, 30};  // whatever the line holds behind the width
    // Only the first six colours are passed on. The three behind them are not black, so an encoder
    // that read past the span's end would give other bytes than the padded ones.
    const std::vector<Colour> colours{GREY, GREY, GREY, GREY, RED, BLUE, leftover, leftover, leftover};
    OutputLine line = untouchedLine();
    encodeSc12Yjk(4, std::span(colours).first(6), line);

    const std::vector<std::uint8_t> expected{0x72, 0x70, 0x72, 0x70, 0x3B, 0x7F, 0x02, 0x00};
    EXPECT_EQ(std::vector<std::uint8_t>(line.begin(), line.begin() + 8), expected);
    expectUntouchedFrom(line, 8);

    // Padding must equal black pixels given outright; comparing whole lines also covers the marker
    // bytes behind the second group.
    const std::vector<Colour> withBlack{GREY, GREY, GREY, GREY, RED, BLUE, BLACK, BLACK};
    OutputLine widthEight = untouchedLine();
    encodeSc12Yjk(4, withBlack, widthEight);
    EXPECT_EQ(widthEight, line);
}

TEST(EncodeSc12Yjk, WidthOf227WritesBytesUpTo227)
{
    ColourLine colours;
    colours.fill(WHITE);
    // 227 is 56 whole groups, bytes 0 to 223, and three pixels more, so the last group is
    // completed by one black pixel and ends at byte 227.
    OutputLine line = untouchedLine();
    encodeSc12Yjk(4, std::span(colours).first(227), line);

    for (std::size_t x = 0; x < 224; x += YJK_GROUP_PIXELS) {
        ASSERT_EQ(bytesAt(line, x), (GroupBytes{0xDC, 0xD8, 0xDC, 0xD8})) << "group at " << x;
    }
    // Cell 227 counts as black whatever it holds: y = 221, 221, 221, 0 and J = K = 3.
    EXPECT_EQ(bytesAt(line, 224), (GroupBytes{0xDB, 0xD8, 0xDB, 0x00}));
    expectUntouchedFrom(line, 228);
}

TEST(EncodeLine, SendsQualitiesFourToSixToTheYjkEncoderOnEvenAndOddLines)
{
    const std::pair<std::uint8_t, GroupBytes> cases[] = {
        {4, {0x7E, 0x7E, 0x7E, 0xDE}}, {5, {0x56, 0x56, 0x56, 0xFE}}, {6, {0x33, 0x37, 0x33, 0xFF}}};
    for (const auto& [quality, bytes] : cases) {
        // One encoder takes both lines and is asked for diffusion, yet the same group must give
        // the same bytes twice: nothing of the first line may change the second.
        LineEncoder encoder(quality, Dither::Diffuse, 2);
        // The parity only labels a failure; encode is not given it, and the encoder sees just two
        // calls in a row.
        for (std::uint8_t lineParity : {0, 1}) {
            const OutputLine& line = encoder.encode(BLUE_WHITE_GROUP);
            EXPECT_EQ(bytesAt(line, 0), bytes) << "/Q" << int(quality) << ", parity " << int(lineParity);
        }
    }
}

// A 7 x 2 picture: the top row is four grey pixels, two red and one black, the bottom row three
// blue, one white and three yellow, so that the silent black pixel 7 completes worked groups.
std::vector<std::uint8_t> twoLinePicture()
{
    const Colour grey{128, 128, 128};
    const Colour red{255, 0, 0};
    const Colour black{0, 0, 0};
    const Colour blue{0, 0, 255};
    const Colour white{255, 255, 255};
    const Colour yellow{255, 255, 0};
    // Indexed by row, then column, with the top row first. Pixels 4 to 6 of each row are the first
    // three of a worked group whose fourth is black.
    const Colour rows[2][7] = {{grey, grey, grey, grey, red, red, black},
                                  {blue, blue, blue, white, yellow, yellow, yellow}};
    return BmpBuilder(7, 2, 24).fill([&](std::uint32_t x, std::uint32_t y) { return rows[y][x]; }).bytes();
}

struct ScreenFileCase {
    std::uint8_t quality;
    GroupBytes grey;
    GroupBytes redBlack;
    GroupBytes blueWhite;
    GroupBytes yellowBlack;
};

// The bytes repeat those of the worked groups for the same quality, so a change to one table has
// to be made in the other.
const ScreenFileCase SCREEN_FILE_CASES[] = {
    {4, {0x72, 0x70, 0x72, 0x70}, {0x3D, 0x3F, 0x04, 0x01}, {0x7E, 0x7E, 0x7E, 0xDE}, {0x5F, 0x59, 0x5F, 0x01}},
    {5, {0x6A, 0x68, 0x6A, 0x68}, {0x3D, 0x3F, 0x04, 0x01}, {0x56, 0x56, 0x56, 0xFE}, {0x7F, 0x79, 0x7F, 0x01}},
    {6, {0x6A, 0x68, 0x6A, 0x68}, {0x43, 0x47, 0x07, 0x01}, {0x33, 0x37, 0x33, 0xFF}, {0x6A, 0x6A, 0x6A, 0x02}},
};

// Header for two lines (end address 511), then each line: two groups and 248 bytes never written.
std::vector<std::uint8_t> expectedScreenFile(const ScreenFileCase& screen)
{
    std::vector<std::uint8_t> file{0xFE, 0x00, 0x00, 0xFF, 0x01, 0x00, 0x00};
    // Top line first, left group before right. Each line comes to 4 + 4 + 248 = 256 bytes, and the
    // file to 7 + 2 * 256 = 519.
    for (const auto& [left, right] : {std::pair{screen.grey, screen.redBlack}, {screen.blueWhite, screen.yellowBlack}}) {
        file.insert(file.end(), left.begin(), left.end());
        file.insert(file.end(), right.begin(), right.end());
        file.insert(file.end(), LINE_BYTES - 8, 0x00);
    }
    return file;
}

TEST(Sc12Conversion, WritesEachQualityOfATwoLinePicture)
{
    for (const ScreenFileCase& screen : SCREEN_FILE_CASES) {
        SCOPED_TRACE("/Q" + std::to_string(screen.quality));
        // Everything but the quality keeps its default, so the expected file also depends on the
        // defaults of Settings.
        Settings settings;
        settings.quality = screen.quality;
        MemorySource input(twoLinePicture());
        PreparedPicture picture(settings, input);
        // Checked first because at any other width the pixels would fall into other groups and the
        // byte comparison would say little.
        ASSERT_EQ(picture.plan().outWidth, 7);

        // The conversion must print nothing. Each capture has to be ended by GetCapturedStdout
        // before the next round starts one, as only one can be open at a time.
        testing::internal::CaptureStdout();
        const std::vector<std::uint8_t> file = convertPicture(settings, picture);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(file, expectedScreenFile(screen));
    }
}

TEST(Sc12Conversion, ProgramWritesNameDotSccForQualityFour)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", twoLinePicture());

    ProgramOptions options;
    options.workingDirectory = directory.path();
    const ProgramResult result = runProgram(KAVRILO_EXECUTABLE, {"/Q4", "PIC.BMP"}, options);
    EXPECT_EQ(result.status, 0) << result.output;
    // The full listing shows that the source picture is still there and that no other file was
    // left beside the result.
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SCC"}));
    // Takes the first entry by position, so /Q4 must stay at the head of that table.
    EXPECT_EQ(directory.read("PIC.SCC"), expectedScreenFile(SCREEN_FILE_CASES[0]));
}

}  // namespace
