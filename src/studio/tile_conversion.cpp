#include "studio/tile_conversion.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/convert_picture.h"
#include "app/data_output.h"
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
    const std::size_t slash = pictureName.find_last_of('/');
    const std::string_view last = slash == std::string_view::npos ? pictureName : pictureName.substr(slash + 1);
    if (last.empty() || last == "." || last == "..") {
        return "picture";
    }
    return std::string(last);
}

// "--" first, so that a picture named like an option is still the picture.
Settings settingsOf(const std::vector<std::string>& arguments, const std::string& pictureName)
{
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
    outcome.scielabFar = scielabDistance(reference, seen, width, height, FAR_PIXELS_PER_DEGREE);
    outcome.scielabNear = near.get();
}

void convertInto(std::span<const std::uint8_t> picture, const std::string& name, const std::vector<std::string>& arguments,
                 TileOutcome& outcome)
{
    const Settings settings = settingsOf(arguments, name);
    const auto start = std::chrono::steady_clock::now();
    BorrowedMemorySource input(picture);
    PreparedPicture prepared(settings, input);
    outcome.file = outputBytes(settings, convertPicture(settings, prepared)).bytes;
    outcome.encodeMilliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    outcome.fileName = fileNamePart(settings.outputName);

    ViewOptions view;
    view.inputName = settings.outputName;
    const RgbPicture shown = shownScreen(outcome.file, view);
    outcome.png = encodePng(shown);

    BorrowedMemorySource again(picture);
    PreparedPicture measured(settings, again);
    const ScreenAverages averages = Conversion(settings, measured.picture(), measured.plan()).readAverages(measured.reader());
    outcome.framedPng = encodePng(framedPicture(averages, shown.width, shown.height));
    measureSeenError(averages, shown, outcome);
}

}  // namespace

std::string commandLineText(const std::vector<std::string>& arguments, std::string_view pictureName)
{
    std::string text = "kavrilo";
    for (const std::string& argument : arguments) {
        text.append(" ").append(shellWord(argument));
    }
    const std::string name = fileNamePart(pictureName);
    if (name.starts_with('-')) {
        text += " --";
    }
    return text.append(" ").append(shellWord(name));
}

TileOutcome convertTile(std::span<const std::uint8_t> picture, std::string_view pictureName,
                        const std::vector<std::string>& arguments)
{
    TileOutcome outcome;
    const std::string name = fileNamePart(pictureName);
    outcome.commandLine = commandLineText(arguments, name);
    runToOneLine(
        [&] {
            convertInto(picture, name, arguments, outcome);
            return 0;
        },
        [&](const Failure& failure) { outcome.message = converterLine(failure); },
        [&] { outcome.message = messageText(Message::NotEnoughMemory); }, Message::UnexpectedError);
    return outcome;
}

}  // namespace kavrilo
