#include "app/command_line.h"

#include "app/picture_options.h"
#include "core/failure.h"
#include "core/interlace.h"
#include "core/qualities.h"
#include "encode/screen/encode_screen.h"
#include "export/screen_parts.h"
#include "io/file_name.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <utility>
#include <string>
#include <vector>

namespace kavrilo {

namespace {

constexpr std::string_view END_OF_OPTIONS = "--";

// The name shown in the usage line: what follows the last drive or directory separator of the
// program path. A forward slash is deliberately not a separator here.
std::string programName(std::string_view programPath)
{
    const auto separator = programPath.find_last_of(":\\");
    const std::string_view name =
        separator == std::string_view::npos ? programPath : programPath.substr(separator + 1);
    return name.empty() ? "(T^T)" : std::string(name);
}

// Element 0 of the argument vector, which may be missing or empty.
std::string_view programPathOf(int argc, const char* const* argv)
{
    return argc > 0 && argv[0] ? argv[0] : "";
}

// --help and --version are looked for before any option is tested, so they work whatever
// else the command line holds.
Action helpOrVersionAsked(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == END_OF_OPTIONS) {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            return Action::ShowHelp;
        }
        if (argument == "--version") {
            return Action::ShowVersion;
        }
    }
    return Action::Convert;
}

// The value of a long option among its words, or none.
template <typename Value, std::size_t N>
std::optional<Value> valueNamed(std::string_view word, const std::pair<std::string_view, Value> (&values)[N])
{
    for (const auto& [name, value] : values) {
        if (word == name) {
            return value;
        }
    }
    return std::nullopt;
}

constexpr std::pair<std::string_view, OutputForm> OUTPUT_FORMS[] = {
    {"bsave", OutputForm::Bsave}, {"raw", OutputForm::Raw}, {"c", OutputForm::C},
    {"asm", OutputForm::Asm},     {"rom", OutputForm::Rom},
};
constexpr std::pair<std::string_view, Compression> COMPRESSIONS[] = {
    {"none", Compression::None},
    {"zx0", Compression::Zx0},
    {"zx0-classic", Compression::Zx0Classic},
    {"pletter", Compression::Pletter},
};
constexpr std::pair<std::string_view, AsmSyntax> ASM_SYNTAXES[] = {
    {"pasmo", AsmSyntax::Pasmo},
    {"sdasz80", AsmSyntax::Sdasz80},
};
constexpr std::pair<std::string_view, ScreenPart> PARTS[] = {
    {"image", ScreenPart::Image},       {"palette", ScreenPart::Palette}, {"patterns", ScreenPart::Patterns},
    {"names", ScreenPart::Names},       {"colours", ScreenPart::Colours},
};

template <typename Value, std::size_t N>
std::string_view nameOf(Value value, const std::pair<std::string_view, Value> (&values)[N])
{
    for (const auto& [name, named] : values) {
        if (named == value) {
            return name;
        }
    }
    return "";
}

template <typename Value, std::size_t N>
Value valueOrFail(std::string_view word, const std::pair<std::string_view, Value> (&values)[N], Message message)
{
    const std::optional<Value> value = valueNamed(word, values);
    if (!value) {
        fail(message, word);
    }
    return *value;
}

// --compressible's value: digits alone, 0 to MOST_COMPRESSIBLE.
std::uint8_t compressibleStrength(std::string_view value)
{
    unsigned strength = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), strength);
    if (error != std::errc{} || end != value.data() + value.size() || strength > MOST_COMPRESSIBLE) {
        fail(Message::BadCompressible, value);
    }
    return static_cast<std::uint8_t>(strength);
}

// Which of the options that must agree with others the command line gave.
struct OptionsGiven {
    bool machine = false;
    bool dither = false;
    bool asmSyntax = false;
    bool part = false;
    bool compressible = false;
};

// The options of the data forms: --output, --compress, --asm-syntax and --part; false for any other.
bool applyDataOption(Settings& settings, OptionsGiven& given, std::string_view name, std::string_view value)
{
    if (name == "--output") {
        settings.output = valueOrFail(value, OUTPUT_FORMS, Message::BadOutput);
    } else if (name == "--compress") {
        settings.compression = valueOrFail(value, COMPRESSIONS, Message::BadCompress);
    } else if (name == "--asm-syntax") {
        settings.asmSyntax = valueOrFail(value, ASM_SYNTAXES, Message::BadAsmSyntax);
        given.asmSyntax = true;
    } else if (name == "--part") {
        settings.part = valueOrFail(value, PARTS, Message::BadPart);
        given.part = true;
    } else {
        return false;
    }
    return true;
}

// A long option; its value is the rest of the word after "=", or else the next word, which
// takeValue hands out.
template <typename TakeValue>
void applyLongOption(Settings& settings, OptionsGiven& given, std::string_view argument, const TakeValue& takeValue)
{
    constexpr std::string_view LONG_OPTIONS[] = {"--screen", "--dither", "--machine", "--output",
                                                 "--compress", "--asm-syntax", "--part", "--compressible"};
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    if (std::find(std::begin(LONG_OPTIONS), std::end(LONG_OPTIONS), name) == std::end(LONG_OPTIONS) &&
        !isPictureOption(name)) {
        fail(Message::UnknownOption, argument);
    }
    const std::string_view value = equals == std::string_view::npos ? takeValue(name) : argument.substr(equals + 1);
    if (applyDataOption(settings, given, name, value) || applyPictureOption(settings, name, value)) {
        return;
    }
    if (name == "--screen") {
        settings.screen = screenNamed(value);
        if (!settings.screen) {
            fail(Message::BadScreen, value);
        }
        return;
    }
    if (name == "--compressible") {
        settings.compressible = compressibleStrength(value);
        given.compressible = true;
        return;
    }
    if (name == "--machine") {
        if (value != "msx1" && value != "msx2") {
            fail(Message::BadMachine, value);
        }
        settings.machine = value == "msx1" ? Machine::Msx1 : Machine::Msx2;
        given.machine = true;
        return;
    }
    if (value == "diffuse" || value == "none" || value == "search") {
        settings.dither = value == "none" ? Dither::None : value == "search" ? Dither::Search : Dither::Diffuse;
        given.dither = true;
        return;
    }
    fail(Message::BadDither, value);
}

// --lines 212 or 424, with its value as the other long options take it; false for any other option.
template <typename TakeValue>
bool applyLinesOption(Settings& settings, std::string_view argument, const TakeValue& takeValue)
{
    constexpr std::string_view NAME = "--lines";
    const auto equals = argument.find('=');
    if (argument.substr(0, equals) != NAME) {
        return false;
    }
    const std::string_view value = equals == std::string_view::npos ? takeValue(NAME) : argument.substr(equals + 1);
    if (value != "212" && value != "424") {
        fail(Message::BadLines, value);
    }
    settings.interlaced = value == "424";
    return true;
}

// 424 lines made to agree with the screen and the output form, once both are known.
void reconcileLines(const Settings& settings)
{
    if (!settings.interlaced) {
        return;
    }
    if (!interlaces(settings.screenWritten())) {
        fail(Message::LinesNotForScreen);
    }
    if (settings.output != OutputForm::Bsave) {
        fail(Message::InterlacedOnlyBsave);
    }
    // Placement and transparency work on one page's screen; the two woven pages would need both.
    if (settings.transparent || settings.position != Position::Left || settings.frames) {
        fail(Message::InterlacedWithPictureOptions);
    }
}

// The options of many pictures and palettes: --batch and --shared-palette alone, --out-dir,
// --palette and --palette-out with a value as the other long options take it; false for any other.
template <typename TakeValue>
bool applyBatchOption(Settings& settings, std::string_view argument, const TakeValue& takeValue)
{
    if (argument == "--batch" || argument == "--shared-palette") {
        (argument == "--batch" ? settings.batch : settings.sharedPalette) = true;
        return true;
    }
    const std::pair<std::string_view, std::string*> valued[] = {
        {"--out-dir", &settings.outDir}, {"--palette", &settings.paletteFile}, {"--palette-out", &settings.paletteOut}};
    const auto equals = argument.find('=');
    const std::string_view name = argument.substr(0, equals);
    for (const auto& [option, value] : valued) {
        if (name == option) {
            *value = equals == std::string_view::npos ? takeValue(name) : argument.substr(equals + 1);
            if (value->empty()) {
                fail(Message::OptionNeedsValue, name);
            }
            return true;
        }
    }
    return false;
}

// The options of many pictures and palettes made to agree with the screen and each other.
void reconcilePalettes(const Settings& settings)
{
    if ((!settings.outDir.empty() || settings.sharedPalette) && !settings.batch) {
        fail(Message::BatchOptionsNeedBatch);
    }
    if (settings.sharedPalette && !settings.paletteFile.empty()) {
        fail(Message::SharedPaletteWithPalette);
    }
    const Screen screen = settings.screenWritten();
    if ((!settings.paletteFile.empty() || settings.sharedPalette) && !takesImposedPalette(screen)) {
        fail(Message::PaletteNotForScreen);
    }
    if (!settings.paletteOut.empty() && !paletteTableAddress(screen)) {
        fail(Message::PaletteOutNotForScreen);
    }
    if (settings.batch && !settings.paletteOut.empty() && !settings.sharedPalette && settings.paletteFile.empty()) {
        fail(Message::PaletteOutInBatch);
    }
    std::error_code ignored;
    if (!settings.outDir.empty() && !std::filesystem::is_directory(settings.outDir, ignored)) {
        fail(Message::OutDirNotDirectory, settings.outDir);
    }
}

// --output, --compress, --asm-syntax and --part made to agree, once the screen is known.
void reconcileDataOptions(const Settings& settings, const OptionsGiven& given)
{
    if (settings.output == OutputForm::Bsave && (settings.compression || given.part)) {
        fail(Message::DataOptionsNotForBsave);
    }
    if (given.asmSyntax && settings.output != OutputForm::Asm) {
        fail(Message::AsmSyntaxNotForOutput);
    }
    const Compression compression = settings.compressionWritten();
    if (settings.output == OutputForm::Rom &&
        (settings.part != ScreenPart::Image || (compression != Compression::Zx0 && compression != Compression::Pletter))) {
        fail(Message::RomPacking);
    }
    const Screen screen = settings.screenWritten();
    if (!screenHasPart(screen, settings.part)) {
        fail(Message::PartNotOfScreen, nameOf(settings.part, PARTS), screenNumeral(screen));
    }
}

// --screen, /Q and --machine made to agree.
void reconcileScreen(Settings& settings, bool qualityGiven, bool machineGiven)
{
    if (machineGiven && settings.screen != Screen::Sc2) {
        fail(Message::MachineNotForScreen);
    }
    if (!settings.screen) {
        return;
    }
    const Screen screen = *settings.screen;
    const std::string asked = "--screen " + std::string(screenNumeral(screen));
    const std::string quality = "/Q" + std::to_string(settings.quality);
    if (screen == Screen::Sc8 || screen == Screen::Sc12) {
        if (!qualityGiven) {
            settings.quality = screen == Screen::Sc8 ? SCREEN8_PHOTO_QUALITY : SCREEN12_PHOTO_QUALITY;
        } else if (screenOfQuality(settings.quality) != screen) {
            fail(Message::QualityOfOtherScreen, asked, quality);
        }
    } else if (qualityGiven && settings.quality <= 6) {
        fail(Message::QualityNotForScreen, asked, quality);
    }
}

void applyOption(Settings& settings, bool& qualityGiven, std::string_view argument)
{
    if (argument == "/") {
        fail(Message::BadOptionSlash);
    }
    if (argument.size() != 3 || argument[2] < '1' || argument[2] > '9') {
        fail(Message::BadOption, argument);
    }
    const auto value = static_cast<std::uint8_t>(argument[2] - '0');
    switch (argument[1]) {
    case 'Q':
    case 'q':
        static_assert(LAST_QUALITY == 9, "every digit names a quality");
        settings.quality = value;
        qualityGiven = true;
        break;
    case 'D':
    case 'd':
        settings.showProgress = value;
        break;
    case 'Y':
    case 'y':
        settings.aspectY = value;
        break;
    case 'X':
    case 'x':
        settings.aspectX = value;
        break;
    case 'M':
    case 'm':
        if (value > 3) {
            fail(Message::BadOption, argument);
        }
        settings.mode = value;
        break;
    default:
        break;  // unknown letters are accepted and do nothing
    }
}

// The output name when none is given: the picture's name with its extension, of any length,
// replaced by the output's, or with one added. A BSAVE file takes the screen's (core/screen_layout.h:
// SC8 for the SCREEN 8 qualities, SCC for the SCREEN 12 ones); the other forms theirs
// (outputExtension), after the part's suffix where the part is not the image: photo.pal.bin. Only
// here does the picture's name need to name a file.
std::string derivedOutputName(std::string_view inputName, const Settings& settings)
{
    if (!namesAFile(lastComponent(inputName))) {
        fail(Message::BadFilename);
    }
    if (settings.output == OutputForm::Bsave) {
        return withExtension(inputName, screenFileExtension(settings.screenWritten()));
    }
    const std::string_view suffix = partSuffix(settings.part);
    const std::string extension(outputExtension(settings.output, settings.compressionWritten(), settings.asmSyntax));
    return withExtension(inputName, suffix.empty() ? extension : std::string(suffix) + "." + extension);
}

// The palette text would take the place of the screen file just written under the same name.
void refuseScreenFileAsPaletteOut(const Settings& settings, const std::string& outputName)
{
    const auto resolved = [](const std::string& name) {
        std::error_code ignored;
        return std::filesystem::weakly_canonical(std::filesystem::absolute(name, ignored), ignored);
    };
    if (!settings.paletteOut.empty() && resolved(settings.paletteOut) == resolved(outputName)) {
        fail(Message::PaletteOutIsOutput);
    }
}

// Each picture's file: its derived name, in --out-dir where given; no two pictures may make one.
std::vector<BatchPicture> batchPictures(const std::vector<std::string_view>& names, const Settings& settings)
{
    std::vector<BatchPicture> pictures;
    std::set<std::filesystem::path> outputs;
    for (const std::string_view name : names) {
        std::string output = derivedOutputName(name, settings);
        if (!settings.outDir.empty()) {
            output = (std::filesystem::path(settings.outDir) / std::string(lastComponent(output))).string();
        }
        if (!outputs.insert(std::filesystem::path(output).lexically_normal()).second) {
            fail(Message::BatchSameOutput, output);
        }
        pictures.push_back({std::string(name), std::move(output)});
    }
    return pictures;
}

}  // namespace

Command parseCommandLine(int argc, const char* const* argv)
{
    Command command;
    command.programName = programName(programPathOf(argc, argv));
    command.helpName = baseName(programPathOf(argc, argv), "kavrilo");
    command.action = helpOrVersionAsked(argc, argv);
    if (command.action != Action::Convert) {
        return command;
    }

    Settings& settings = command.settings;
    bool qualityGiven = false;
    OptionsGiven given;
    std::vector<std::string_view> fileNames;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (!optionsEnded && argument == END_OF_OPTIONS) {
            optionsEnded = true;
        } else if (!optionsEnded && applyPictureFlag(settings, argument)) {
            // a flag of the picture options, applied
        } else if (!optionsEnded && argument.starts_with(END_OF_OPTIONS)) {
            const auto takeValue = [&](std::string_view name) {
                if (index + 1 >= argc) {
                    fail(Message::OptionNeedsValue, name);
                }
                return std::string_view(argv[++index]);
            };
            if (!applyBatchOption(settings, argument, takeValue) && !applyLinesOption(settings, argument, takeValue)) {
                applyLongOption(settings, given, argument, takeValue);
            }
        } else if (optionsEnded || !argument.starts_with('/') || isAbsoluteFileName(argument)) {
            fileNames.push_back(argument);
        } else {
            applyOption(settings, qualityGiven, argument);
        }
    }
    reconcileScreen(settings, qualityGiven, given.machine);
    reconcileDataOptions(settings, given);
    reconcilePalettes(settings);
    reconcileLines(settings);
    reconcilePictureOptions(settings);
    // The search is for the eye's picture of /Q7, SCREEN 5 to 7 (their default) and SCREEN 2 and 4;
    // every other setting diffuses.
    const bool searches = searchesForTheEye(settings.screenWritten(), settings.quality);
    if (!given.dither && searches) {
        settings.dither = Dither::Search;
    }
    if (settings.dither == Dither::Search && !takesSearch(settings.screenWritten(), settings.quality)) {
        settings.dither = Dither::Diffuse;
    }
    if (given.compressible && (settings.dither != Dither::Search || !searches)) {
        fail(Message::CompressibleNotForSearch);
    }

    if (fileNames.size() > 2 && !settings.batch) {
        fail(Message::TooManyFileNames);
    }
    if (fileNames.empty()) {
        command.action = Action::ShowUsage;
        return command;
    }
    if (settings.batch) {
        command.batch = batchPictures(fileNames, settings);
        for (const BatchPicture& picture : command.batch) {
            refuseScreenFileAsPaletteOut(settings, picture.outputName);
        }
        return command;
    }
    settings.inputName = fileNames[0];
    // Only now, so that the derived extension follows the final /Q and --screen wherever they stood.
    settings.outputName =
        fileNames.size() == 2 ? std::string(fileNames[1]) : derivedOutputName(fileNames[0], settings);
    refuseScreenFileAsPaletteOut(settings, settings.outputName);
    return command;
}

bool isAbsoluteFileName(std::string_view argument)
{
    if (argument.size() <= 3 || !argument.starts_with('/')) {
        return false;
    }
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(argument, ignored))) {
        return true;
    }
    // The nearest directory that exists above it, however many levels are missing: so that
    // /tmp/missing/out.SC8 is a name, whose writing then fails, while an option, or a word whose
    // first level is missing too, meets only the root.
    std::filesystem::path directory(argument);
    do {
        directory = directory.parent_path();
    } while (!std::filesystem::is_directory(directory, ignored) && directory != directory.root_path());
    return !std::filesystem::equivalent(directory, "/", ignored);
}

}  // namespace kavrilo
