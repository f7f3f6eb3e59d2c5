#include "app/command_line.h"

#include "core/failure.h"
#include "encode/qualities.h"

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
        if (argument == "--help") {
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
        } else if (optionsEnded || !argument.starts_with('/')) {
            fileNames.push_back(argument);
        } else {
            applyOption(settings, argument);
        }
    }

    // Only now, so that the derived extension follows the final /Q wherever it stood.
    if (!fileNames.empty()) {
        setFileNames(settings, fileNames[0]);
    }
    if (fileNames.size() >= 2) {
        settings.outputName = fileNames[1];
    }
    if (fileNames.empty()) {
        command.action = Action::ShowUsage;
    }
    return command;
}

void setFileNames(Settings& settings, std::string_view name)
{
    settings.inputName = name;
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        fail(Message::BadFilename);
    }
    std::string output(name);
    output.replace(output.size() - 3, 3, screenOfQuality(settings.quality) == Screen::Sc8 ? "SC8" : "SCC");
    settings.outputName = std::move(output);
}

}  // namespace kavrilo
