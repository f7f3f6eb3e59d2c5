// Fuzz target: any bytes as the input picture, run through the whole conversion in memory.
//
// The options come from the last two bytes of the input, which stay part of the picture (a
// picture file may carry trailing bytes): the last one chooses /Q and /M, the one before it /X
// and /Y, each from its full range. When the top bit of the last byte is set, the picture is the
// input followed by zero bytes up to 256 KiB, so that a bare header can stand for a picture far
// larger than the fuzzer's inputs (16383 pixels wide or tall). Every outcome must be one of two:
//   - a refusal: ProgramExit with one of the program's messages and status 1, before any byte
//     of output exists;
//   - a screen file of 7 + 256 x outLines bytes with the BSAVE header for outLines, bytes behind
//     the last encoded group of every line untouched (zero), and nothing on the console (an
//     empty accumulator cell prints a notice, and no plan may leave a cell empty).
// Anything else (a sanitizer report, another exception, a failed check) is a finding.
#include "app/convert_picture.h"
#include "app/fatal.h"
#include "app/messages.h"
#include "app/settings.h"
#include "bmp/byte_source.h"
#include "bsave/byte_sink.h"
#include "encode/encode_line.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int QUALITIES = 6;
constexpr std::size_t EXTENDED_PICTURE_BYTES = std::size_t{256} << 10;

// A quality whose encoder is not wired into encodeLine yet ends every line with "???"; for such
// a quality that refusal is expected, for every other one it is a finding.
std::array<bool, QUALITIES + 1> wiredQualities;

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "kavrilo_fuzz: %s\n", what);
        std::abort();
    }
}

// Any text of the message table; the scan runs past the last message in case more are added.
bool isProgramMessage(std::string_view text)
{
    for (int message = 0; message < 256; ++message) {
        if (text == messageText(static_cast<Message>(message))) {
            return true;
        }
    }
    return false;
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
        settings.quality = static_cast<std::uint8_t>(qualityAndMode % QUALITIES + 1);
        settings.mode = static_cast<std::uint8_t>(qualityAndMode / QUALITIES % 3 + 1);
        settings.aspectX = static_cast<std::uint8_t>(aspect % 9 + 1);
        settings.aspectY = static_cast<std::uint8_t>(aspect / 9 % 9 + 1);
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

void resetConsole()
{
    require(::ftruncate(STDOUT_FILENO, 0) == 0, "cannot reset the console capture");
    ::lseek(STDOUT_FILENO, 0, SEEK_SET);
}

void findWiredQualities()
{
    for (int quality = 1; quality <= QUALITIES; ++quality) {
        AccumulatorRow cells;
        for (auto& cell : cells.cells) {
            cell.count = 1;
        }
        OutputLine line{};
        DiffusionCarry carry;
        try {
            encodeLine(static_cast<std::uint8_t>(quality), 0, LINE_BYTES, LineEncoderBuffers{cells, line, carry});
            wiredQualities[quality] = true;
        } catch (const ProgramExit&) {
            wiredQualities[quality] = false;
        }
    }
}

void checkScreenFile(const std::vector<std::uint8_t>& file, const PreparedPicture& picture)
{
    const ScalePlan& plan = picture.plan;
    require(plan.outLines >= 1 && plan.outLines <= SCREEN_LINES, "outLines out of range");
    require(plan.outWidth >= 1 && plan.outWidth <= LINE_BYTES, "outWidth out of range");
    require(file.size() == 7 + std::size_t{LINE_BYTES} * plan.outLines, "wrong file length");

    const unsigned endAddress = plan.outLines * 256U - 1;
    const std::array<std::uint8_t, 7> header{0xFE, 0, 0, static_cast<std::uint8_t>(endAddress & 0xFF),
                                             static_cast<std::uint8_t>(endAddress >> 8), 0, 0};
    require(std::equal(header.begin(), header.end(), file.begin()), "wrong BSAVE header");

    // SCREEN 12 encoders fill whole groups of four pixels; nothing writes behind the last group.
    const std::size_t encoded = (plan.outWidth + 3U) / 4U * 4U;
    for (std::size_t line = 0; line < plan.outLines; ++line) {
        const std::uint8_t* bytes = file.data() + 7 + line * LINE_BYTES;
        for (std::size_t x = encoded; x < LINE_BYTES; ++x) {
            require(bytes[x] == 0, "a byte behind the picture was written");
        }
    }
}

// A few bytes of run-length, PNG or JPEG data can stand for a picture of 16383 x 16383 pixels,
// whose conversion takes many seconds under the sanitizers and tells nothing new; beyond this
// many decoded pixels only the tests of the headers and the streams run.
constexpr std::uint64_t PIXEL_BUDGET = std::uint64_t{1} << 23;

std::uint64_t decodedPixels(const Settings& settings, const PreparedPicture& prepared)
{
    const std::uint64_t rows =
        settings.mode == 1 ? std::min<std::uint64_t>(prepared.image.sizeY, prepared.plan.outLines + 1U)
                           : prepared.image.sizeY;
    return rows * prepared.image.sizeX;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    captureConsole();
    findWiredQualities();
    resetConsole();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> input(data, size);
    const Settings settings = settingsFrom(input);
    std::vector<std::uint8_t> picture = pictureFrom(input);
    const bool uncompressedBmp = isUncompressedBmp(picture);
    MemorySource source(std::move(picture));

    PreparedPicture prepared;
    try {
        prepared = preparePicture(settings, source);
    } catch (const ProgramExit& exit) {
        require(exit.status() == EXIT_STATUS_FAILURE, "a refusal with status 0");
        require(isProgramMessage(exit.text()) && exit.text() != messageText(Message::Unreachable),
                "a refusal without one of the program's messages, or with \"???\"");
        require(consoleBytes() == 0, "console text before a refusal");
        return 0;
    }

    if (decodedPixels(settings, prepared) > PIXEL_BUDGET) {
        return 0;
    }

    MemorySink output;
    try {
        convertPicture(settings, prepared, source, output);
    } catch (const ProgramExit& exit) {
        require(consoleBytes() == 0, "console text before a refusal during the conversion");
        if (exit.text() == messageText(Message::Unreachable)) {
            require(!wiredQualities[settings.quality], "\"???\" from a quality that exists");
        } else {
            // An uncompressed BMP in memory that passed every test has nothing left to fail on;
            // a compressed picture may find a damaged stream only while decoding it.
            require(!uncompressedBmp, "an uncompressed BMP that passed every test was refused");
            require(isProgramMessage(exit.text()) && exit.status() == EXIT_STATUS_FAILURE,
                    "a refusal during the conversion without one of the program's messages");
        }
        return 0;
    }
    require(consoleBytes() == 0, "console text during a conversion (an empty cell?)");
    checkScreenFile(output.bytes(), prepared);
    return 0;
}
