// Fuzz target: any bytes as the input picture, run through the whole conversion in memory.
//
// The options come from the last two bytes of the input, which stay part of the picture (a
// picture file may carry trailing bytes): the last one chooses /Q and /M, the one before it /X
// and /Y, each from its full range, and by its top three bits the screen as /Q has it (six
// eighths of the inputs), --screen 5, 10, 11, 2, 4, 6 or 7 (one eighth; with or without diffusion, and
// SCREEN 2 for the MSX or the MSX2, by the last byte), or /Q with --dither none (one eighth). The screens encoded whole take so much longer a
// pixel than the others that a larger share would make most of the run theirs. When the top bit
// of the last byte is set, the picture is the input followed by zero bytes up to 256 KiB, so that
// a bare header can stand for a picture far larger than the fuzzer's inputs (16383 pixels wide or
// tall). Every outcome must be one of two:
//   - a refusal: a Failure with one of the messages that refuse a picture, before any byte of
//     output exists;
//   - a screen file with the BSAVE header of its screen and its body (core/screen_layout.h):
//     7 + 256 x outLines bytes for SCREEN 8 and 12, up to the palette table for the others; bytes
//     behind the last encoded pixel or group of every line and below the last line untouched
//     (zero), colour 0 nowhere in the picture of SCREEN 5, 7, 10 and 11 and black in their palette
//     table; for SCREEN 2 and 4 every table in its place (core/sc2_tables.h), colours 1 to 15 in
//     every run of the picture and zeros in every run beside and below it; and nothing on the console (an empty accumulator cell prints a notice, and no plan
//     may leave a cell empty).
// Anything else (a sanitizer report, another exception, a failed check) is a finding.
#include "app/convert_picture.h"
#include "app/settings.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/palette_table.h"
#include "core/sc5_byte.h"
#include "core/sc6_byte.h"
#include "core/sc12_group.h"
#include "core/sc2_tables.h"
#include "core/screen_geometry.h"
#include "core/screen_layout.h"
#include "encode/screen/encode_screen.h"
#include "core/qualities.h"
#include "io/byte_source.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace kavrilo;

namespace {

constexpr std::size_t EXTENDED_PICTURE_BYTES = std::size_t{256} << 10;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "kavrilo_fuzz: %s\n", what);
        std::abort();
    }
}

// The messages with which the converter refuses a picture, the memory ceiling of the decoders that
// hold a picture whole included.
bool refusesAPicture(Message message)
{
    switch (message) {
    case Message::FileReadError:
    case Message::NotBmpFile:
    case Message::NotSupportedColorMode:
    case Message::TooLargeSizeX:
    case Message::TooLargeSizeY:
    case Message::SizeXIsZero:
    case Message::SizeYIsZero:
    case Message::NotEnoughMemory: return true;
    default: return false;
    }
}

// Rows read straight from memory, with nothing to decode (biCompression 0).
bool isUncompressedBmp(std::span<const std::uint8_t> input)
{
    return input.size() >= 54 && input[0] == 'B' && input[1] == 'M' && input[30] == 0 && input[31] == 0 &&
           input[32] == 0 && input[33] == 0;
}

Settings settingsFrom(std::span<const std::uint8_t> input)
{
    Settings settings;
    if (input.size() >= 2) {
        const std::uint8_t qualityAndMode = input[input.size() - 1];
        const std::uint8_t aspect = input[input.size() - 2];
        settings.quality = static_cast<std::uint8_t>(qualityAndMode % LAST_QUALITY + 1);
        settings.mode = static_cast<std::uint8_t>(qualityAndMode / LAST_QUALITY % 3 + 1);
        settings.aspectX = static_cast<std::uint8_t>(aspect % 9 + 1);
        settings.aspectY = static_cast<std::uint8_t>(aspect / 9 % 9 + 1);
        const bool withoutDiffusion = qualityAndMode / (3 * LAST_QUALITY) % 2 == 1;
        constexpr Screen WHOLE_SCREENS[] = {Screen::Sc5, Screen::Sc10, Screen::Sc11, Screen::Sc2,
                                            Screen::Sc4, Screen::Sc6, Screen::Sc7};
        switch (aspect >> 5) {
        case 6: settings.screen = WHOLE_SCREENS[settings.quality % std::size(WHOLE_SCREENS)]; break;
        case 7: settings.dither = Dither::None; break;
        default: break;
        }
        if (settings.screen && withoutDiffusion) {
            settings.dither = Dither::None;
        }
        settings.machine = qualityAndMode / (6 * LAST_QUALITY) % 2 == 1 ? Machine::Msx2 : Machine::Msx1;
    }
    settings.inputName = "FUZZ.BMP";
    settings.outputName = "FUZZ.SC8";
    return settings;
}

std::vector<std::uint8_t> pictureFrom(std::span<const std::uint8_t> input)
{
    std::vector<std::uint8_t> picture(input.begin(), input.end());
    if (!input.empty() && (input.back() & 0x80) != 0 && picture.size() < EXTENDED_PICTURE_BYTES) {
        picture.resize(EXTENDED_PICTURE_BYTES, 0);
    }
    return picture;
}

// Standard output goes to an anonymous file, so that any console text of a run shows as growth.
void captureConsole()
{
    std::FILE* capture = std::tmpfile();
    require(capture != nullptr, "no temporary file for the console");
    std::fflush(stdout);
    require(::dup2(::fileno(capture), STDOUT_FILENO) >= 0, "cannot redirect the console");
}

std::uint64_t consoleBytes()
{
    std::fflush(stdout);
    struct stat status {};
    ::fstat(STDOUT_FILENO, &status);
    return static_cast<std::uint64_t>(status.st_size);
}

// SCREEN 5 and 7: colours 1 to 15 in the picture, colour 0 beside and below it.
void checkSc5Body(std::span<const std::uint8_t> body, const ScalePlan& plan, Screen screen)
{
    for (std::size_t y = 0; y < SCREEN_LINES; ++y) {
        for (std::size_t x = 0; x < lineWidthOf(screen); ++x) {
            const std::uint8_t colour = sc5PixelColour(body[y * lineBytesOf(screen) + x / 2], x % 2);
            require((colour != 0) == (x < plan.outWidth && y < plan.outLines), "colour 0 in the picture, or a pixel beside it");
        }
    }
}

// SCREEN 6 draws with colour 0 too (its darkest of four): colour 0 beside and below the picture.
void checkSc6Body(std::span<const std::uint8_t> body, const ScalePlan& plan)
{
    for (std::size_t y = 0; y < SCREEN_LINES; ++y) {
        for (std::size_t x = 0; x < WIDE_LINE_PIXELS; ++x) {
            const std::uint8_t colour = sc6PixelColour(body[y * SC6_LINE_BYTES + x / SC6_PIXELS_PER_BYTE], x % SC6_PIXELS_PER_BYTE);
            require(colour == 0 || (x < plan.outWidth && y < plan.outLines), "a pixel beside or below the picture was drawn");
        }
    }
}

// SCREEN 10 to 12 encode whole groups of four pixels: the bytes of a line up to the end of the
// last group.
std::size_t groupedWidth(const ScalePlan& plan)
{
    return (plan.outWidth + YJK_GROUP_PIXELS - 1) / YJK_GROUP_PIXELS * YJK_GROUP_PIXELS;
}

// SCREEN 10 and 11: whole groups, no palette pixel of colour 0, zeros beside and below.
void checkSc10Body(std::span<const std::uint8_t> body, const ScalePlan& plan)
{
    const std::size_t encoded = groupedWidth(plan);
    for (std::size_t y = 0; y < SCREEN_LINES; ++y) {
        for (std::size_t x = 0; x < LINE_BYTES; ++x) {
            const std::uint8_t byte = body[y * LINE_BYTES + x];
            if (x >= encoded || y >= plan.outLines) {
                require(byte == 0, "a byte beside or below the picture was written");
            }
            require((byte & 0x08) == 0 || byte >> 4 != 0, "a palette pixel of colour 0");
        }
    }
}

// SCREEN 2 and 4: the name table in order, the sprites hidden, the runs of the picture in colours
// 1 to 15, and every other byte zero, the runs beside and below the picture's included.
void checkSc2Body(std::span<const std::uint8_t> body, const ScalePlan& plan, Screen screen)
{
    for (std::uint16_t y = 0; y < SC2_LINES; ++y) {
        for (std::uint16_t x = 0; x < LINE_BYTES; x += SC2_RUN_PIXELS) {
            const Sc2Run run = sc2RunAt(body, x, y);
            if (x < plan.outWidth && y < plan.outLines) {
                require((run.colours & 0x0F) != 0 && (run.colours & 0xF0) != 0, "colour 0 in a run of the picture");
            } else {
                require(run.pattern == 0 && run.colours == 0, "a run beside or below the picture was written");
            }
        }
    }
    for (std::size_t n = 0; n < SC2_NAME_TABLE_BYTES; ++n) {
        require(body[SC2_NAME_TABLE + n] == n % 256, "the name table is not in order");
    }
    const PaletteTableBytes table = packPaletteTable(MSX2_DEFAULT_PALETTE);
    for (std::size_t address = SC2_NAME_TABLE + SC2_NAME_TABLE_BYTES; address < SC2_COLOUR_TABLE; ++address) {
        const std::uint8_t byte = body[address];
        if (address == SC2_SPRITE_ATTRIBUTES) {
            require(byte == SPRITE_MODE_1_END, "SCREEN 2's sprites are not hidden");
        } else if (address == SC4_SPRITE_ATTRIBUTES) {
            require(byte == SPRITE_MODE_2_END, "SCREEN 4's sprites are not hidden");
        } else if (address >= SC2_PALETTE_TABLE && address < SC2_PALETTE_TABLE + PALETTE_TABLE_BYTES) {
            const std::size_t i = address - SC2_PALETTE_TABLE;
            require(i >= 2 || byte == 0, "colour 0 is not black");
            require((byte & (i % 2 == 0 ? 0x88 : 0xF8)) == 0, "a bit of the palette table that holds no level was set");
            require(screen == Screen::Sc4 || byte == table[i], "SCREEN 2 without the MSX2's default palette");
        } else {
            require(byte == 0, "a byte between the tables was written");
        }
    }
}

void checkScreenFile(const std::vector<std::uint8_t>& file, const PreparedPicture& picture, Screen screen)
{
    const ScalePlan& plan = picture.plan();
    require(plan.outLines >= 1 && plan.outLines <= SCREEN_LINES, "outLines out of range");
    require(plan.outWidth >= 1 && plan.outWidth <= lineWidthOf(screen), "outWidth out of range");
    const std::uint16_t end = endAddressOf(screen, plan.outLines);
    require(file.size() == BSAVE_HEADER_BYTES + std::size_t{end} + 1, "wrong file length");

    const BsaveHeader header = parseBsaveHeader(std::span(file).first<BSAVE_HEADER_BYTES>());
    require(header.type == BSAVE_TYPE && header.startAddress == 0 && header.executionAddress == 0 &&
                header.endAddress == end,
            "wrong BSAVE header");
    const std::span<const std::uint8_t> body = std::span(file).subspan(BSAVE_HEADER_BYTES);

    if (hasCharacterTables(screen)) {
        checkSc2Body(body, plan, screen);
        return;
    }
    if (const std::optional<std::uint16_t> table = paletteTableAddress(screen)) {
        for (std::size_t address = std::size_t{SCREEN_LINES} * lineBytesOf(screen); address < *table; ++address) {
            require(body[address] == 0, "a byte between the picture and the palette table was written");
        }
        const std::span<const std::uint8_t> entries = body.subspan(*table, PALETTE_TABLE_BYTES);
        require(screen == Screen::Sc6 || (entries[0] == 0 && entries[1] == 0), "colour 0 is not black");
        for (std::size_t i = 0; i < entries.size(); ++i) {
            require((entries[i] & (i % 2 == 0 ? 0x88 : 0xF8)) == 0, "a bit of the palette table that holds no level was set");
        }
        if (screen == Screen::Sc5 || screen == Screen::Sc7) {
            checkSc5Body(body, plan, screen);
        } else if (screen == Screen::Sc6) {
            checkSc6Body(body, plan);
        } else {
            checkSc10Body(body, plan);
        }
        return;
    }
    // Nothing writes behind the last group.
    const std::size_t encoded = groupedWidth(plan);
    for (std::size_t line = 0; line < plan.outLines; ++line) {
        const std::uint8_t* bytes = body.data() + line * LINE_BYTES;
        for (std::size_t x = encoded; x < LINE_BYTES; ++x) {
            require(bytes[x] == 0, "a byte behind the picture was written");
        }
    }
}

// Memory no longer grows with the picture (the decoders that hold it whole stop at their ceiling,
// and they decode while the picture is prepared, so that runs for every input), but time does: a
// few bytes of run-length, LZW, PNG, JPEG or WebP data can stand for a picture of 16383 x 16383
// pixels, and adding each of its pixels into the cells costs 60 to 120 ns under the sanitizers,
// 20 s for the largest. Beyond this many pixels added (up to 2 s) the conversion is left out; the
// preparation, where a progressive JPEG or a WebP is decoded, runs for every picture.
constexpr std::uint64_t PIXEL_BUDGET = std::uint64_t{1} << 24;

// The pixels that the conversion adds: in /M1 the line loop reads only the rows on the screen and
// the row after them, while a picture in runs (interlaced, or turned) hands out every pixel.
std::uint64_t addedPixels(const Settings& settings, PreparedPicture& prepared)
{
    const bool screenRowsOnly = settings.mode == 1 && prepared.reader().pixelOrder() == PixelOrder::TopRowFirst;
    const std::uint64_t rows = screenRowsOnly
                                   ? std::min<std::uint64_t>(prepared.picture().sizeY, prepared.plan().outLines + 1U)
                                   : prepared.picture().sizeY;
    return rows * prepared.picture().sizeX;
}

// /Q7 to /Q9 search the machine's colours for every pixel of the screen, some 0.2 s a full screen
// under the sanitizers, far more than the other qualities, and their work depends on the picture
// only through the averages. Beyond this many screen pixels they are left out; smaller screens
// still try them at every width and at every line count, though not both at once. SCREEN 5, 10
// and 11 search more for each pixel (SCREEN 5 scores some 180 palettes on a quarter of the
// picture, SCREEN 10 and 11 up to 16 groups for each group, on a picture of noise some 4 ms a
// group under the sanitizers): they get a quarter of the pixels, and so does SCREEN 2 (a picture
// of noise of 32 x 32 some 60 ms). SCREEN 4 renders its picture as SCREEN 2 does for each of the
// some 180 palettes that its search scores, 0.7 s for one of noise of 8 x 8 under the sanitizers:
// it gets a sixteenth of that.
constexpr std::uint32_t SEARCHING_ENCODER_BUDGET = 4096;
constexpr std::uint32_t PALETTE_SCREEN_BUDGET = 1024;
constexpr std::uint32_t SC4_BUDGET = PALETTE_SCREEN_BUDGET / 16;

bool tooLongToEncode(const Settings& settings, const PreparedPicture& prepared)
{
    const ScalePlan& plan = prepared.plan();
    const std::uint32_t pixels = std::uint32_t{plan.outWidth} * plan.outLines;
    if (settings.screenWritten() == Screen::Sc4) {
        return pixels > SC4_BUDGET;
    }
    if (encodesWholeScreen(settings.screenWritten(), settings.dither)) {
        return pixels > PALETTE_SCREEN_BUDGET;
    }
    return encodesBesideReading(settings.quality) && pixels > SEARCHING_ENCODER_BUDGET;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    captureConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    Settings settings = settingsFrom(input);
    std::vector<std::uint8_t> picture = pictureFrom(input);
    const bool uncompressedBmp = isUncompressedBmp(picture);
    MemorySource source(std::move(picture));

    std::unique_ptr<PreparedPicture> prepared;
    const auto prepare = [&] {
        try {
            prepared = std::make_unique<PreparedPicture>(settings, source);
            return true;
        } catch (const Failure& failure) {
            require(refusesAPicture(failure.message()), "a refusal without one of the messages that refuse a picture");
            require(consoleBytes() == 0, "console text before a refusal");
            return false;
        }
    };
    if (!prepare()) {
        return 0;
    }
    // Over the budget, a picture whose rows come in order is still converted, one to one: /M1
    // reads only the rows on the screen.
    if (addedPixels(settings, *prepared) > PIXEL_BUDGET && settings.mode != 1 &&
        prepared->reader().pixelOrder() == PixelOrder::TopRowFirst) {
        settings.mode = 1;
        prepared.reset();  // its decoder lets go of its memory before the next one takes its own
        if (!prepare()) {
            return 0;
        }
    }
    if (addedPixels(settings, *prepared) > PIXEL_BUDGET || tooLongToEncode(settings, *prepared)) {
        return 0;
    }

    std::vector<std::uint8_t> file;
    try {
        file = convertPicture(settings, *prepared);
    } catch (const Failure& failure) {
        require(consoleBytes() == 0, "console text before a refusal during the conversion");
        // An uncompressed BMP in memory that passed every test has nothing left to fail on;
        // a compressed picture may find a damaged stream only while decoding it.
        require(!uncompressedBmp, "an uncompressed BMP that passed every test was refused");
        require(refusesAPicture(failure.message()),
                "a refusal during the conversion without one of the messages that refuse a picture");
        return 0;
    }
    require(consoleBytes() == 0, "console text during a conversion (an empty cell?)");
    checkScreenFile(file, *prepared, settings.screenWritten());
    return 0;
}
