#include "app/command_line.h"

#include "core/failure.h"
#include "encode/qualities.h"
#include "io/file_name.h"

#include <filesystem>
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

void applyOption(Settings& settings, std::string_view argument)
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
// replaced by SC8 (SCREEN 8 qualities) or SCC (SCREEN 12 qualities), or with one added. Only
// here does the picture's name need to name a file.
std::string derivedOutputName(std::string_view inputName, std::uint8_t quality)
{
    const auto slash = inputName.find_last_of('/');
    const std::string_view component = slash == std::string_view::npos ? inputName : inputName.substr(slash + 1);
    if (component.empty() || component == "." || component == "..") {
        fail(Message::BadFilename);
    }
    return withExtension(inputName, screenOfQuality(quality) == Screen::Sc8 ? "SC8" : "SCC");
}

}  // namespace

Command parseCommandLine(int argc, const char* const* argv)
{
    Command command;
    command.programName = programName(programPathOf(argc, argv));
    command.action = helpOrVersionAsked(argc, argv);
    if (command.action != Action::Convert) {
        return command;
    }

    Settings& settings = command.settings;
    std::vector<std::string_view> fileNames;
    bool optionsEnded = false;
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (!optionsEnded && argument == END_OF_OPTIONS) {
            optionsEnded = true;
        } else if (optionsEnded || !argument.starts_with('/') || isAbsoluteFileName(argument)) {
            fileNames.push_back(argument);
        } else {
            applyOption(settings, argument);
        }
    }

    if (fileNames.size() > 2) {
        fail(Message::TooManyFileNames);
    }
    if (fileNames.empty()) {
        command.action = Action::ShowUsage;
        return command;
    }
    settings.inputName = fileNames[0];
    // Only now, so that the derived extension follows the final /Q wherever it stood.
    settings.outputName =
        fileNames.size() == 2 ? std::string(fileNames[1]) : derivedOutputName(fileNames[0], settings.quality);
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
    const std::filesystem::path directory(argument.substr(0, argument.find_last_of('/')));
    return std::filesystem::is_directory(directory, ignored) && !std::filesystem::equivalent(directory, "/", ignored);
}

}  // namespace kavrilo
