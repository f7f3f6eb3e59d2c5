/*
 * Converts a picture held in memory as the command line would and measures what the previewer
 * shows of the result. Arguments pass through the converter's own parser; convertTile then
 * converts, decodes the file it got, and reads the picture a second time to measure the shown
 * screen against it. downloadFile starts from a finished screen file instead and only changes its
 * form or takes its palette out. Both fill an outcome step by step and put a failure into its
 * message, so what was filled before the failure stays.
 */
#include "studio/tile_conversion.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/convert_picture.h"
#include "app/data_output.h"
#include "app/palette_file.h"
#include "core/failure.h"
#include "io/byte_source.h"
#include "perception/colour_space.h"
#include "perception/s_cielab.h"
#include "view/png_file.h"
#include "view/run_view.h"

#include <chrono>
#include <future>

namespace kavrilo {

namespace {

constexpr double NEAR_PIXELS_PER_DEGREE = 10;
constexpr double FAR_PIXELS_PER_DEGREE = 20;

std::string fileNamePart(std::string_view pictureName)
{
    return lastNamePart(pictureName, "picture");
}

// "--" first, so that a picture named like an option is still the picture.
Settings settingsOf(const std::vector<std::string>& arguments, const std::string& pictureName)
{
    // The pointers borrow from arguments and pictureName, so both must outlive the parse.
    std::vector<const char*> argv = {"kavrilo"};
    for (const std::string& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back("--");
    argv.push_back(pictureName.c_str());
    return parseCommandLine(static_cast<int>(argv.size()), argv.data()).settings;
}

bool needsQuoting(std::string_view word)
{
    // A character outside this list, such as a space, $ or ~, calls for quotes. So does the empty
    // word, which would vanish from the line without them.
    return word.empty() || word.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                                                  "/._-+=,:@%") != std::string_view::npos;
}

std::string shellWord(std::string_view word)
{
    if (!needsQuoting(word)) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        // Nothing can be escaped inside single quotes, so a quote closes them, stands escaped and
        // opens them again: it's becomes 'it'\''s'.
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The picture's colours where they lie on the screen, black around them, as large as the screen.
RgbPicture framedPicture(const ScreenAverages& averages, std::uint32_t width, std::uint32_t height)
{
    RgbPicture framed(width, height);
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            framed.set(x, y, averages.at(x, y));
        }
    }
    return framed;
}

// Measured over the picture's part of the screen alone: what lies beside it is no conversion's.
void measureSeenError(const ScreenAverages& averages, const RgbPicture& shown, TileOutcome& outcome)
{
    std::vector<FloatColour> reference;
    std::vector<FloatColour> seen;
    for (std::uint16_t y = 0; y < averages.lines(); ++y) {
        for (std::uint16_t x = 0; x < averages.width(); ++x) {
            // Both lists grow in the same row order, so entry y * width + x is the same pixel in
            // each.
            reference.push_back(lightOf(averages.at(x, y)));
            seen.push_back(lightOf(shown.at(x, y)));
        }
    }
    const int width = averages.width();
    const int height = averages.lines();
    // The two distances side by side: together they take longer than most conversions.
    std::future<double> near = std::async(std::launch::async, [&] {
        return scielabDistance(reference, seen, width, height, NEAR_PIXELS_PER_DEGREE);
    });
    // The other thread uses reference and seen in place, so neither may change before near is
    // ready. Should this call throw, the destructor of near waits for that thread, as futures of
    // std::async do, before the lists go.
    outcome.scielabFar = scielabDistance(reference, seen, width, height, FAR_PIXELS_PER_DEGREE);
    outcome.scielabNear = near.get();
}

// The settings of the arguments, and the palette given where they name one.
Settings settingsWith(const std::vector<std::string>& arguments, const TileInput& input, const std::string& name)
{
    Settings settings = settingsOf(arguments, name);
    if (!settings.paletteFile.empty()) {
        // The name only says that a palette is wanted; the colours come from the input. Without
        // --palette in the arguments, a palette in the input goes unused.
        settings.imposedPalette = input.palette;
    }
    return settings;
}

void convertInto(const TileInput& input, const std::string& name, const std::vector<std::string>& arguments,
                 const LineWatch& watch, TileOutcome& outcome)
{
    const Settings settings = settingsWith(arguments, input, name);
    // The time covers opening, converting and giving the file its form, not the parse before it
    // nor the decoding and measuring after.
    const auto start = std::chrono::steady_clock::now();
    BorrowedMemorySource source(input.picture);
    PreparedPicture prepared(settings, source);
    outcome.file = outputBytes(settings, convertPicture(settings, prepared, stdout, 0, watch)).bytes;
    outcome.encodeMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    outcome.fileName = fileNamePart(settings.outputName);

    ViewOptions view;
    view.inputName = settings.outputName;
    const RgbPicture shown = shownScreen(outcome.file, view);
    outcome.png = encodePng(shown);

    // The measuring reads the picture again: its lines are told as all read, so that the share
    // shown does not fall back, and a change can still stop it.
    const LineWatch measuring = watch ? LineWatch([&](std::uint16_t, std::uint16_t lines) { watch(lines, lines); }) : LineWatch{};
    BorrowedMemorySource again(input.picture);
    PreparedPicture measured(settings, again);
    const ScreenAverages averages =
        Conversion(settings, measured.picture(), measured.plan(), stdout, 0, 0, measuring).readAverages(measured.reader());
    // Framed to the size of the shown screen, so that a point has the same place in both PNGs.
    outcome.framedPng = encodePng(framedPicture(averages, shown.width, shown.height));
    measureSeenError(averages, shown, outcome);
}

// The converter's one line for whatever fails in body.
void toOneLine(const auto& body, std::string& message)
{
    runToOneLine(
        [&] {
            body();
            return 0;
        },
        [&](const Failure& failure) { message = converterLine(failure); },
        [&] { message = messageText(Message::NotEnoughMemory); }, Message::UnexpectedError);
}

}  // namespace

std::string commandLineText(const std::vector<std::string>& arguments, std::string_view pictureName)
{
    std::string text = "kavrilo";
    for (const std::string& argument : arguments) {
        text.append(" ").append(shellWord(argument));
    }
    const std::string name = fileNamePart(pictureName);
    // Such a name would be read as an option: -a.png is shown as -- -a.png. settingsOf gives the
    // -- for every name; here it appears only where it matters.
    if (name.starts_with('-')) {
        text += " --";
    }
    return text.append(" ").append(shellWord(name));
}

std::optional<ScreenPalette> openedPalette(std::vector<std::uint8_t> bytes, const std::string& name, std::string& message)
{
    std::optional<ScreenPalette> palette;
    toOneLine(
        [&] {
            MemorySource source(std::move(bytes));
            // When readPalette throws, this assignment does not happen: palette stays empty and
            // message says why.
            palette = readPalette(source, name);
        },
        message);
    return palette;
}

std::string lastNamePart(std::string_view name, std::string_view fallback)
{
    const std::size_t slash = name.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    // A name that ends in a slash has an empty last part: photos/cat.png gives cat.png, but
    // photos/ gives the fallback.
    if (last.empty() || last == "." || last == "..") {
        return std::string(fallback);
    }
    return std::string(last);
}

TileOutcome convertTile(const TileInput& input, const std::vector<std::string>& arguments, const LineWatch& watch)
{
    TileOutcome outcome;
    const std::string name = fileNamePart(input.pictureName);
    // Set before the conversion, so that a refused picture still comes with the command line that
    // was tried.
    outcome.commandLine = commandLineText(arguments, name);
    toOneLine([&] { convertInto(input, name, arguments, watch, outcome); }, outcome.message);
    return outcome;
}

DownloadOutcome downloadFile(std::span<const std::uint8_t> screenFile, std::string_view pictureName,
                             const std::vector<std::string>& arguments)
{
    DownloadOutcome outcome;
    const std::string name = fileNamePart(pictureName);
    outcome.commandLine = commandLineText(arguments, name);
    toOneLine(
        [&] {
            const Settings settings = settingsOf(arguments, name);
            // Without --palette-out the screen file's bytes are put into the chosen output form;
            // with it they are only read for their palette. Neither way needs the picture again.
            if (settings.paletteOut.empty()) {
                outcome.bytes = outputBytes(settings, screenFile).bytes;
                outcome.fileName = fileNamePart(settings.outputName);
                return;
            }
            BorrowedMemorySource written(screenFile);
            const std::string text = paletteText(*screenFilePalette(written));
            outcome.bytes.assign(text.begin(), text.end());
            outcome.fileName = fileNamePart(settings.paletteOut);
        },
        outcome.message);
    return outcome;
}

}  // namespace kavrilo
