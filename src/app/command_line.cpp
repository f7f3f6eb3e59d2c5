#include "app/command_line.h"

#include "app/fatal.h"

#include <vector>

#ifndef KAVRILO_VERSION
#error "KAVRILO_VERSION must be defined by the build"
#endif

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
void answerHelpOrVersion(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == END_OF_OPTIONS) {
            return;
        }
        if (argument == "--help") {
            throw ProgramExit(usageText(programPathOf(argc, argv)), 0);
        }
        if (argument == "--version") {
            throw ProgramExit(versionText(), 0);
        }
    }
}

void applyOption(Settings& settings, std::string_view argument)
{
    if (argument == "/") {
        fatal(Message::BadOptionSlash);
    }
    if (argument.size() != 3 || argument[2] < '1' || argument[2] > '9') {
        fatalBadOption(argument);
    }
    const auto value = static_cast<std::uint8_t>(argument[2] - '0');
    switch (argument[1]) {
    case 'Q':
    case 'q':
        if (value > 6) {
            fatalBadOption(argument);
        }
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
            fatalBadOption(argument);
        }
        settings.mode = value;
        break;
    default:
        break;  // unknown letters are accepted and do nothing
    }
}

}  // namespace

Settings parseCommandLine(int argc, const char* const* argv)
{
    answerHelpOrVersion(argc, argv);

    Settings settings;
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
        throw ProgramExit(usageText(programPathOf(argc, argv)), EXIT_STATUS_FAILURE);
    }
    return settings;
}

void setFileNames(Settings& settings, std::string_view name)
{
    settings.inputName = name;
    if (name.size() < 4 || name[name.size() - 4] != '.') {
        fatal(Message::BadFilename);
    }
    std::string output(name);
    output.replace(output.size() - 3, 3, settings.quality <= 3 ? "SC8" : "SCC");
    settings.outputName = std::move(output);
}

std::string usageText(std::string_view programPath)
{
    std::string text;
    text += "BMP -> SC8 (bsave format) converter \"KAVRILO.EXE ver. 2.12\"\n";
    text += "usage : " + programName(programPath) +
            "  [/Mn]  [/Xn]  [/Yn]  [/Qn]  filename.bmp  [filename.sc8]\n";
    text += "    option:\n";
    text += "       /M1 : Mode1 ( 1dot to 1dot )\n";
    text += "       /M2 : Mode2 ( full of BMP data to full screen of SC8 )\n";
    text += "       /M3 : Mode3 ( full of BMP data to SC8 , including aspect ratio )\n";
    text += "       /Xn , /Yn : aspect ratio ( ignore when mode1,mode2  )   1 <= n <= 9\n";
    text += "       /Q1 : Quality mode #1. SC8 256 colors\n";
    text += "       /Q2 : Quality mode #2. SC8 pseudo 1575 colors\n";
    text += "       /Q3 : Quality mode #3. SC8 error diffusion\n";
    text += "       /Q4 : Quality mode #4. SC12 simple conversion\n";
    text += "       /Q5 : Quality mode #5. SC12 intensity adjustment\n";
    text += "       /Q6 : Quality mode #6. SC12 intensity adjustment (another)\n";
    text += "             default is  /M1 , /X5 , /Y4 , /Q1.";
    return text;
}

std::string versionText()
{
    return std::string("kavrilo ") + KAVRILO_VERSION;
}
