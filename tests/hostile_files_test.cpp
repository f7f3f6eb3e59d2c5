// Hostile input on the real program: every header field at its extremes, files cut short at the
// places that matter, and the command lines that are refused. Each case ends in exactly one of
//   - refused:   the exact message and status 1, the directory as it was (no output file, no
//                temporary file, an existing output file untouched);
//   - answered:  --help or --version, its text and status 0, the directory as it was;
//   - converted: nothing on the console, status 0, and one new screen file of 7 + 256 x outLines
//                bytes beginning with the BSAVE header for outLines;
//   - stopped:   ended by a signal from outside (the console gone), the directory as it was.
// The expected outcomes are worked out from the header rules in this order: fewer bytes than the
// headers (54 with a Windows information header), signature, bit count (low byte), compression,
// width and height limits, zero sizes, whether the file holds every palette and pixel byte that
// the conversion reads, and whether the output names the input file.
#include "core/messages.h"
#include "support/bmp_builder.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdint>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Kind { Refused, Answered, Converted, Stopped };

struct Outcome {
    Kind kind;
    std::string text;             // the line printed (refused, answered)
    std::uint16_t outLines = 0;   // converted
    std::string outputName = "PIC.SC8";
    int signal = 0;               // stopped
};

Outcome refused(std::string message) { return {Kind::Refused, std::move(message)}; }
Outcome answered(std::string text) { return {Kind::Answered, std::move(text)}; }
Outcome converted(std::uint16_t outLines, std::string outputName = "PIC.SC8")
{
    return {Kind::Converted, "", outLines, std::move(outputName)};
}
Outcome stopped(int signal) { return {Kind::Stopped, "", 0, "", signal}; }

const std::string NOT_BMP = "This is not BMP file.";
const std::string NOT_SUPPORTED = "Not supported color mode.";
const std::string TOO_LARGE_X = "Too large sizeX.";
const std::string TOO_LARGE_Y = "Too large sizeY.";
const std::string X_ZERO = "SizeX is zero.";
const std::string Y_ZERO = "SizeY is zero.";
const std::string READ_ERROR = "File read error.";
const std::string WRITE_ERROR = "File write error.";
const std::string SAME_FILE = "Output file is the input file.";

struct HostileCase {
    std::string name;
    Bytes picture;  // written as PIC.BMP
    std::vector<std::string> arguments;
    Outcome outcome;
    bool outputExists = false;  // an earlier PIC.SC8 is there before the run
    std::optional<std::uint64_t> fileSizeLimit = std::nullopt;  // with SIGXFSZ at its default
    bool consoleClosed = false;
};

// A run that does not end within this time has hung: the alarm then ends it with a signal.
constexpr unsigned TIME_LIMIT_SECONDS = 60;

// gtest prints the case name on failure; the picture would only be noise.
void PrintTo(const HostileCase& hostile, std::ostream* stream) { *stream << hostile.name; }

constexpr std::size_t DATA_OFFSET = 10;
constexpr std::size_t INFO_SIZE = 14;
constexpr std::size_t WIDTH = 18;
constexpr std::size_t HEIGHT = 22;
constexpr std::size_t BIT_COUNT = 28;
constexpr std::size_t COMPRESSION = 30;
constexpr std::size_t COLOURS_USED = 46;

// 16 x 8 at 24 bits: no palette, rows of 48 bytes from offset 54, 438 bytes in all. With /M1 the
// conversion reads 54 + 7 x 48 + 48 = 438 bytes: the whole file.
Bytes picture24()
{
    return BmpBuilder(16, 8, 24)
        .fill([](std::uint32_t x, std::uint32_t y) {
            return Colour{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 32), 200};
        })
        .bytes();
}

// 4 x 2 at 8 bits: 256 palette entries from 54 to 1078, two rows of 4 bytes, 1086 bytes.
Bytes picture8()
{
    BmpBuilder builder(4, 2, 8);
    for (std::uint8_t entry = 0; entry < 4; ++entry) {
        builder.colour(entry, Colour{static_cast<std::uint8_t>(60 * entry), 90, 30});
        builder.index(entry, 0, entry).index(entry, 1, static_cast<std::uint8_t>(3 - entry));
    }
    return builder.bytes();
}

// The same picture as written by a tool that stores only the two entries used: biClrUsed 2,
// palette from 54 to 62, rows from 62, 70 bytes.
Bytes shortPalette8()
{
    BmpBuilder builder(4, 2, 8);
    builder.colour(0, Colour{250, 0, 0}).colour(1, Colour{0, 0, 250});
    builder.index(1, 0, 1).index(2, 1, 1);
    Bytes bytes = builder.bytes();
    bytes.erase(bytes.begin() + 62, bytes.begin() + 1078);
    put32le(bytes, DATA_OFFSET, 62);
    put32le(bytes, COLOURS_USED, 2);
    return bytes;
}

// picture8 with a 124-byte information header: the palette from 138, rows from 1162.
Bytes longHeader8()
{
    Bytes bytes = picture8();
    bytes.insert(bytes.begin() + 54, 124 - 40, 0);
    put32le(bytes, INFO_SIZE, 124);
    put32le(bytes, DATA_OFFSET, 14 + 124 + 1024);
    return bytes;
}

// 9 x 3 at 1 bit: 2 palette entries, rows of 4 bytes from 62, 74 bytes.
Bytes picture1()
{
    return BmpBuilder(9, 3, 1).colour(1, Colour{255, 255, 255}).index(4, 1, 1).bytes();
}

// 300 x 2 at 24 bits: rows of 900 bytes from 54, 1854 bytes. /M1 reads only the first 768
// bytes of each row, so it needs 54 + 900 + 768 = 1722 bytes; /M2 and /M3 need them all.
Bytes wide24() { return BmpBuilder(300, 2, 24).bytes(); }

std::vector<HostileCase> headerFieldCases()
{
    const Bytes p24 = picture24();
    const Bytes p8 = picture8();
    const Bytes p1 = picture1();
    const Bytes shortPalette = shortPalette8();
    const std::vector<std::string> pic{"PIC.BMP"};
    return {
        // Width: the limits come before the zero tests; negative widths read as huge ones.
        {"Width0", with32(p24, WIDTH, 0), pic, refused(X_ZERO)},
        {"Width1", with32(p24, WIDTH, 1), pic, converted(8)},  // rows of 4 bytes: 86 bytes read
        {"Width16383", with32(p24, WIDTH, 16383), pic, refused(READ_ERROR)},  // rows of 49152
        {"Width16384", with32(p24, WIDTH, 16384), pic, refused(TOO_LARGE_X)},
        {"Width16384WholeFile", BmpBuilder(16384, 1, 1).bytes(), {"/M2", "PIC.BMP"}, refused(TOO_LARGE_X)},
        {"Width2pow31", with32(p24, WIDTH, 0x80000000U), pic, refused(TOO_LARGE_X)},
        {"WidthMinus1", with32(p24, WIDTH, 0xFFFFFFFFU), pic, refused(TOO_LARGE_X)},
        // Height.
        {"Height0", with32(p24, HEIGHT, 0), pic, refused(Y_ZERO)},
        {"Height1", with32(p24, HEIGHT, 1), pic, converted(1)},
        {"Height16383", with32(p24, HEIGHT, 16383), pic, refused(READ_ERROR)},
        {"Height16384", with32(p24, HEIGHT, 16384), pic, refused(TOO_LARGE_Y)},
        {"Height2pow31", with32(p24, HEIGHT, 0x80000000U), pic, refused(TOO_LARGE_Y)},
        {"HeightMinus1TopDown", with32(p24, HEIGHT, 0xFFFFFFFFU), pic, converted(1)},
        {"HeightMinus16384TopDown", with32(p24, HEIGHT, 0xFFFFC000U), pic, refused(TOO_LARGE_Y)},
        // The order of the tests.
        {"Width0Height0", with32(with32(p24, WIDTH, 0), HEIGHT, 0), pic, refused(X_ZERO)},
        {"Width0Height20000", with32(with32(p24, WIDTH, 0), HEIGHT, 20000), pic, refused(TOO_LARGE_Y)},
        {"Width20000BitCount64", with16(with32(p24, WIDTH, 20000), BIT_COUNT, 64), pic, refused(NOT_SUPPORTED)},
        {"Compression3Width0", with32(with32(p8, COMPRESSION, 3), WIDTH, 0), pic, refused(NOT_SUPPORTED)},
        {"TruncatedAndTooWide", cut(with32(p24, WIDTH, 16384), 60), pic, refused(TOO_LARGE_X)},
        // Bit count: only the low byte counts.
        {"BitCount0", with16(p24, BIT_COUNT, 0), pic, refused(NOT_SUPPORTED)},
        {"BitCount2", with16(p24, BIT_COUNT, 2), pic, converted(8)},    // 4 palette entries, rows of 4 bytes
        {"BitCount3", with16(p24, BIT_COUNT, 3), pic, refused(NOT_SUPPORTED)},
        {"BitCount16", with16(p24, BIT_COUNT, 16), pic, converted(8)},  // rows of 32 bytes
        {"BitCount32", with16(p24, BIT_COUNT, 32), pic, refused(READ_ERROR)},  // rows of 64 bytes
        {"BitCount64", with16(p24, BIT_COUNT, 64), pic, refused(NOT_SUPPORTED)},
        {"BitCount257Is1", with16(p1, BIT_COUNT, 257), pic, converted(3)},
        {"BitCount280Is24", with16(p24, BIT_COUNT, 0x118), pic, converted(8)},
        {"BitCount264Is8", with16(p8, BIT_COUNT, 0x108), pic, converted(2)},
        // Compression: none but 0 is read as plain rows.
        {"Compression3", with32(p8, COMPRESSION, 3), pic, refused(NOT_SUPPORTED)},
        {"CompressionMinus1", with32(p24, COMPRESSION, 0xFFFFFFFFU), pic, refused(NOT_SUPPORTED)},
        // biSize places the palette (from 14 + biSize when at least 40, else from 54).
        {"InfoSize0", with32(p8, INFO_SIZE, 0), pic, converted(2)},
        // 12 is the core header, whose 16-bit bit count at 24 is here the high half of the height;
        // 16 is an OS/2 header that ends before the compression, with the palette from 30.
        {"InfoSize12", with32(p8, INFO_SIZE, 12), pic, refused(NOT_SUPPORTED)},
        {"InfoSize16", with32(p8, INFO_SIZE, 16), pic, converted(2)},
        {"InfoSize40", with32(p8, INFO_SIZE, 40), pic, converted(2)},
        {"InfoSize124PalettePastEnd", with32(p8, INFO_SIZE, 124), pic, refused(READ_ERROR)},  // to 1162
        {"InfoSize124Real", longHeader8(), pic, converted(2)},
        {"InfoSizeMinus1Palette", with32(p8, INFO_SIZE, 0xFFFFFFFFU), pic, refused(READ_ERROR)},
        {"InfoSize124NoPalette", with32(p24, INFO_SIZE, 124), pic, converted(8)},
        {"InfoSizeMinus1NoPalette", with32(p24, INFO_SIZE, 0xFFFFFFFFU), pic, converted(8)},
        // biClrUsed: 1 to paletteSize - 1 entries are read, otherwise all of them.
        {"ColoursUsed0", with32(p8, COLOURS_USED, 0), pic, converted(2)},
        {"ColoursUsed1", with32(p8, COLOURS_USED, 1), pic, converted(2)},
        {"ColoursUsed255", with32(p8, COLOURS_USED, 255), pic, converted(2)},
        {"ColoursUsed256", with32(p8, COLOURS_USED, 256), pic, converted(2)},
        {"ColoursUsedMinus1", with32(p8, COLOURS_USED, 0xFFFFFFFFU), pic, converted(2)},
        {"ShortPaletteColoursUsed2", shortPalette, pic, converted(2)},
        {"ShortPaletteColoursUsed1", with32(shortPalette, COLOURS_USED, 1), pic, converted(2)},
        {"ShortPaletteColoursUsed0", with32(shortPalette, COLOURS_USED, 0), pic, refused(READ_ERROR)},
        {"ShortPaletteColoursUsed255", with32(shortPalette, COLOURS_USED, 255), pic, refused(READ_ERROR)},
        {"ShortPaletteColoursUsed256", with32(shortPalette, COLOURS_USED, 256), pic, refused(READ_ERROR)},
        {"ShortPaletteColoursUsedMinus1", with32(shortPalette, COLOURS_USED, 0xFFFFFFFFU), pic, refused(READ_ERROR)},
        {"OneBitColoursUsedMinus1", with32(p1, COLOURS_USED, 0xFFFFFFFFU), pic, converted(3)},
        // dataOffset: the rows may start anywhere, header included, as long as the file holds
        // them; 384 bytes of rows from offset d need d + 384 <= 438, without wrapping around.
        {"DataOffset0", with32(p24, DATA_OFFSET, 0), pic, converted(8)},
        {"DataOffsetInsideHeader", with32(p24, DATA_OFFSET, 14), pic, converted(8)},
        {"DataOffsetOneTooFar", with32(p24, DATA_OFFSET, 55), pic, refused(READ_ERROR)},
        {"DataOffsetAtEnd", with32(p24, DATA_OFFSET, 438), pic, refused(READ_ERROR)},
        {"DataOffsetFarPastEnd", with32(p24, DATA_OFFSET, 1U << 20), pic, refused(READ_ERROR)},
        {"DataOffsetMinus1", with32(p24, DATA_OFFSET, 0xFFFFFFFFU), pic, refused(READ_ERROR)},
        {"DataOffsetWrapsIn32Bits", with32(p24, DATA_OFFSET, 0xFFFFFFFFU - 100), pic, refused(READ_ERROR)},
    };
}

std::vector<HostileCase> legalExtremeCases()
{
    // 16383 x 1 at 8 bits: rows of 16384 bytes.
    const Bytes widest8 = BmpBuilder(16383, 1, 8).colour(7, Colour{1, 2, 3}).index(16382, 0, 7).bytes();
    // 24-bit rows of 5461 pixels are 16384 bytes, of 5462 pixels 16388, of 16383 pixels 49152.
    const Bytes wide24Fits = BmpBuilder(5461, 1, 24).bytes();
    const Bytes wide24 = BmpBuilder(5462, 1, 24).bytes();
    const Bytes widest24 = BmpBuilder(16383, 1, 24).bytes();
    // 1 x 16383 at 1 bit: the tallest picture, 65594 bytes.
    const Bytes tallest1 = BmpBuilder(1, 16383, 1).bytes();
    // Width field 16383 at 24 bits over only 768 bytes of rows: all that /M1 reads of the row.
    const Bytes cutToScreen = with32(BmpBuilder(256, 1, 24).bytes(), WIDTH, 16383);
    return {
        {"Widest8BitStretched", widest8, {"/M2", "PIC.BMP"}, converted(212)},
        {"Widest8BitOneToOne", widest8, {"PIC.BMP"}, converted(1)},
        {"Widest8BitAspectKept", widest8, {"/M3", "/X9", "/Y1", "PIC.BMP"}, converted(1)},
        {"Row16384Bytes24Bit", wide24Fits, {"/M2", "PIC.BMP"}, converted(212)},
        {"Row16388Bytes24Bit", wide24, {"/M2", "PIC.BMP"}, converted(212)},
        {"Row16388Bytes24BitAspectKept", wide24, {"/M3", "PIC.BMP"}, converted(1)},
        {"Row16388Bytes24BitOneToOne", wide24, {"/M1", "PIC.BMP"}, converted(1)},
        {"Widest24BitStretched", widest24, {"/M2", "PIC.BMP"}, converted(212)},
        {"Widest24BitAspectKept", widest24, {"/M3", "/X1", "/Y9", "PIC.BMP"}, converted(1)},
        {"Tallest1BitOneToOne", tallest1, {"PIC.BMP"}, converted(212)},
        {"Tallest1BitAspectKept", tallest1, {"/M3", "/X1", "/Y9", "PIC.BMP"}, converted(212)},
        {"Width16383OnlyScreenPartStored", cutToScreen, {"PIC.BMP"}, converted(1)},
        {"Width16383OnlyScreenPartStoredStretched", cutToScreen, {"/M2", "PIC.BMP"}, refused(READ_ERROR)},
    };
}

std::vector<HostileCase> truncationCases()
{
    const Bytes p24 = picture24();
    const Bytes p8 = picture8();
    const Bytes wide = wide24();
    const std::vector<std::string> pic{"PIC.BMP"};
    const std::vector<std::string> stretched{"/M2", "PIC.BMP"};
    Bytes signatureOnly(54, 0);
    signatureOnly[0] = 'B';
    signatureOnly[1] = 'M';
    return {
        {"Empty", {}, pic, refused(NOT_BMP)},
        {"OneByte", cut(p24, 1), pic, refused(NOT_BMP)},
        {"SignatureOnly", cut(p24, 2), pic, refused(NOT_BMP)},
        {"FileHeaderOnly", cut(p24, 14), pic, refused(NOT_BMP)},
        {"HeaderLessOneByte", cut(p24, 53), pic, refused(NOT_BMP)},
        {"WrongSignature", with16(p24, 0, 'B' | 'A' << 8), pic, refused(NOT_BMP)},
        {"ZeroHeader", Bytes(54, 0), pic, refused(NOT_BMP)},
        {"SignatureAndZeros", signatureOnly, pic, refused(NOT_SUPPORTED)},
        {"HeaderOnly24", cut(p24, 54), pic, refused(READ_ERROR)},
        {"HeaderOnly8", cut(p8, 54), pic, refused(READ_ERROR)},
        {"InsideFirstPaletteEntry", cut(p8, 55), pic, refused(READ_ERROR)},
        {"LastPaletteByteMissing", cut(p8, 1077), pic, refused(READ_ERROR)},
        {"NoRows", cut(p8, 1078), pic, refused(READ_ERROR)},
        {"BottomRowOnly", cut(p8, 1082), pic, refused(READ_ERROR)},
        {"LastByteMissing8", cut(p8, 1085), pic, refused(READ_ERROR)},
        {"Complete8", p8, pic, converted(2)},
        {"LastByteMissing24", cut(p24, 437), pic, refused(READ_ERROR)},
        {"TrailingBytes", [&] { Bytes longer = p24; longer.resize(1000, 0xAB); return longer; }(), pic, converted(8)},
        // /M1 reads only the screen part of the top row, so the rest of it may be missing.
        {"OneToOneNeedsScreenPart", cut(wide, 1721), pic, refused(READ_ERROR)},
        {"OneToOneHasScreenPart", cut(wide, 1722), pic, converted(2)},
        {"StretchedNeedsWholeRow", cut(wide, 1853), stretched, refused(READ_ERROR)},
        {"StretchedHasWholeRow", wide, stretched, converted(212)},
    };
}

std::vector<HostileCase> commandLineCases()
{
    const Bytes p24 = picture24();
    const std::string usage = usageText(KAVRILO_EXECUTABLE);
    return {
        {"NoArguments", p24, {}, refused(usage)},
        {"OptionsOnly", p24, {"/Q2"}, refused(usage)},
        {"SlashAlone", p24, {"/", "PIC.BMP"}, refused("Bad Option '/'.")},
        {"QualityLetter", p24, {"PIC.BMP", "/QA"}, refused("Bad Option '/QA'.")},
        {"QualityZero", p24, {"/Q0", "PIC.BMP"}, refused("Bad Option '/Q0'.")},
        {"TwoDigits", p24, {"/Q10", "PIC.BMP"}, refused("Bad Option '/Q10'.")},
        {"ModeTooHigh", p24, {"/M4", "PIC.BMP"}, refused("Bad Option '/M4'.")},
        {"NoDigit", p24, {"/Q", "PIC.BMP"}, refused("Bad Option '/Q'.")},
        {"TwoOptionsInOneWord", p24, {"/M2/Q3", "PIC.BMP"}, refused("Bad Option '/M2/Q3'.")},
        // A slash word in no existing directory is an option, whatever its length.
        {"AbsolutePathInMissingDirectory", p24, {"/no-such-directory/PIC.BMP"},
         refused("Bad Option '/no-such-directory/PIC.BMP'.")},
        {"BadOptionBeforeHelpIsHelp", p24, {"/Q0", "--help"}, answered(helpText("kavrilo"))},
        {"Version", p24, {"PIC.BMP", "--version"}, answered(versionText("kavrilo"))},
        {"HelpAfterDashesIsAName", p24, {"--", "--help"}, refused(READ_ERROR)},
        // Any name is taken; only the output name is derived from it.
        {"NoExtension", p24, {"PIC"}, refused(READ_ERROR)},
        {"NoExtensionWithOutputName", p24, {"PIC.BM", "OUT.SC8"}, refused(READ_ERROR)},
        {"EmptyInputName", p24, {""}, refused("Bad filename.")},
        {"InputNameEndsInSlash", p24, {"PIC.BMP/"}, refused("Bad filename.")},
        {"InputIsDirectoryEndingInSlash", p24, {"sub/"}, refused("Bad filename.")},  // "sub" is made a directory
        {"InputIsDot", p24, {"."}, refused("Bad filename.")},
        {"EmptyOutputName", p24, {"PIC.BMP", ""}, refused(WRITE_ERROR)},
        {"MissingInput", p24, {"NOPE.BMP"}, refused(READ_ERROR)},
        {"InputIsDirectory", p24, {".BMP"}, refused(READ_ERROR)},  // ".BMP" is made a directory
        // A named pipe that nobody writes to used to block the run forever in its opening.
        {"InputIsPipeWithoutWriter", p24, {"PIPE.BMP"}, refused(READ_ERROR)},  // made by mkfifo
        {"OutputDirectoryMissing", p24, {"PIC.BMP", "missing/OUT.SC8"}, refused(WRITE_ERROR)},
        {"OutputIsDirectory", p24, {"PIC.BMP", "."}, refused(WRITE_ERROR)},
        {"OutputIsInput", p24, {"PIC.BMP", "PIC.BMP"}, refused(SAME_FILE)},
        {"OutputIsInputOtherSpelling", p24, {"PIC.BMP", "./PIC.BMP"}, refused(SAME_FILE)},
        {"OutputIsInputThroughADirectory", p24, {"PIC.BMP", "./sub/../PIC.BMP"}, refused(SAME_FILE)},
        {"RefusedKeepsExistingOutput", with32(p24, WIDTH, 0), {"PIC.BMP"}, refused(X_ZERO), true},
        {"ConvertedReplacesExistingOutput", p24, {"PIC.BMP"}, converted(8), true},
        {"NamedOutput", p24, {"/Q1", "PIC.BMP", "OUT.DAT"}, converted(8, "OUT.DAT")},
        {"ThreeNames", p24, {"/Q1", "PIC.BMP", "OUT.DAT", "PIC.BMP"}, refused("Too many file names.")},
        {"DashesEndOptions", p24, {"/M2", "--", "PIC.BMP"}, converted(212)},
        // The file-size limit is a failed write like a full disk; it used to end the run by its
        // signal and leave the temporary file behind.
        {"FileSizeLimit", p24, {"/M2", "PIC.BMP"}, refused(WRITE_ERROR), false, 1000},
        {"FileSizeLimitKeepsExistingOutput", p24, {"/M2", "PIC.BMP"}, refused(WRITE_ERROR), true, 1000},
        // The progress text overflows the console buffer mid-run; with nobody reading, the
        // pipe's signal ends the run, which used to leave the temporary file behind.
        {"ConsoleClosed", p24, {"/D1", "/M2", "PIC.BMP"}, stopped(SIGPIPE), false, {}, true},
        {"ConsoleClosedKeepsExistingOutput", p24, {"/D1", "/M2", "PIC.BMP"}, stopped(SIGPIPE), true, {}, true},
        // The whole progress text fits in the console buffer, so it goes out only when it is
        // flushed: that must happen before the output gets its name, which used to be written
        // first and then the run ended by the signal all the same.
        {"ConsoleClosedWithProgressBuffered", p24, {"/D1", "PIC.BMP"}, stopped(SIGPIPE), false, {}, true},
        {"AspectKept", p24, {"/m3", "PIC.BMP"}, converted(160)},  // 8 x 1280 / (4 x 16) lines
    };
}

std::vector<HostileCase> allCases()
{
    std::vector<HostileCase> cases;
    for (auto group : {headerFieldCases(), legalExtremeCases(), truncationCases(), commandLineCases()}) {
        cases.insert(cases.end(), group.begin(), group.end());
    }
    return cases;
}

class HostileFiles : public testing::TestWithParam<HostileCase> {};

TEST_P(HostileFiles, EndWithTheirMessageOrOneScreenFile)
{
    const HostileCase& hostile = GetParam();
    TemporaryDirectory directory;
    directory.write("PIC.BMP", hostile.picture);
    std::filesystem::create_directory(directory.path() / ".BMP");
    std::filesystem::create_directory(directory.path() / "sub");
    ASSERT_EQ(::mkfifo((directory.path() / "PIPE.BMP").c_str(), 0600), 0);
    if (hostile.outputExists) {
        directory.write("PIC.SC8", Bytes{0xFE, 'o', 'l', 'd'});  // an earlier screen file, which may be replaced
    }
    const Snapshot before = snapshot(directory);

    ProgramOptions options;
    options.workingDirectory = directory.path();
    options.timeLimitSeconds = TIME_LIMIT_SECONDS;
    options.fileSizeLimit = hostile.fileSizeLimit;
    options.fileSizeSignal = true;
    options.consoleClosed = hostile.consoleClosed;
    const ProgramResult result = runProgram(KAVRILO_EXECUTABLE, hostile.arguments, options);
    ASSERT_EQ(result.signal, hostile.outcome.signal) << "ended by another signal (or none)";

    Snapshot after = snapshot(directory);
    switch (hostile.outcome.kind) {
    case Kind::Refused:
        EXPECT_EQ(result.output, hostile.outcome.text + "\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(after, before);
        break;
    case Kind::Answered:
        EXPECT_EQ(result.output, hostile.outcome.text + "\n");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(after, before);
        break;
    case Kind::Stopped:
        EXPECT_EQ(after, before);
        break;
    case Kind::Converted: {
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(result.status, 0);
        ASSERT_TRUE(after.contains(hostile.outcome.outputName)) << "no screen file";
        const Bytes screen = directory.read(hostile.outcome.outputName);
        after.erase(hostile.outcome.outputName);
        Snapshot unchanged = before;
        unchanged.erase(hostile.outcome.outputName);
        EXPECT_EQ(after, unchanged) << "another file was created or changed";
        const std::uint16_t lines = hostile.outcome.outLines;
        ASSERT_EQ(screen.size(), 7U + 256U * lines);
        const unsigned endAddress = 256U * lines - 1;
        const Bytes header{0xFE, 0, 0, static_cast<std::uint8_t>(endAddress), static_cast<std::uint8_t>(endAddress >> 8),
                           0, 0};
        EXPECT_EQ(Bytes(screen.begin(), screen.begin() + 7), header);
        break;
    }
    }
}

INSTANTIATE_TEST_SUITE_P(AnyInput, HostileFiles, testing::ValuesIn(allCases()),
                         [](const testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

}  // namespace
