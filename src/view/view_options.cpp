/*
 * Turns the command line into a command and answers which screen and machine the options mean.
 * Help and version are settled in a first pass; otherwise a second pass sorts the words into
 * options and file names, and the names are then split into input, second page and output. Mode
 * and machine stay unset when not given, and are derived later from the file's extension and from
 * the screen.
 */
#include "view/view_options.h"

#include "core/failure.h"
#include "core/interlace.h"
#include "io/file_name.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace kavrilo {

namespace {

bool equalsIgnoringCase(std::string_view one, std::string_view other)
{
    // With both ends given, texts of different lengths compare unequal. The casts matter because
    // tolower is undefined for negative values other than EOF, which a plain char may hold.
    return std::equal(one.begin(), one.end(), other.begin(), other.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

// One word of the command line after "--name", "--name=value" or a short option is recognised.
struct OptionWord {
    std::string_view name;
    // Absent and empty differ: "--mode=" has an empty value, while "--mode" takes the next word.
    std::optional<std::string_view> attachedValue;
};

OptionWord splitOption(std::string_view argument)
{
    const auto equals = argument.find('=');
    // Only words with two dashes are split, so "-x=3" stays whole and is reported as it was typed.
    if (!argument.starts_with("--") || equals == std::string_view::npos) {
        return {argument, std::nullopt};
    }
    // The first equals sign splits, so a value may contain others.
    return {argument.substr(0, equals), argument.substr(equals + 1)};
}

// Walks the arguments once, forwards. An option that takes its value from the next word consumes
// it, so the main loop does not see that word again.
class ArgumentReader {
public:
    ArgumentReader(int argc, const char* const* argv) : argc_(argc), argv_(argv) {}

    bool done() const { return index_ >= argc_; }
    // Must not be called once done() holds, as the index is not tested here.
    std::string_view next() { return argv_[index_++]; }

    // The next word is taken even if it looks like an option: in "--scale --aspect" the second
    // word becomes the scale, and parseScale rejects it.
    std::string_view valueOf(const OptionWord& option)
    {
        if (option.attachedValue) {
            return *option.attachedValue;
        }
        if (done()) {
            fail(Message::ViewMissingValue, option.name);
        }
        return next();
    }

private:
    int argc_;
    const char* const* argv_;
    // Starts after the program's name.
    int index_ = 1;
};

// The machine that --machine names, spelled exactly as in the help text.
Machine parseMachine(const OptionWord& option, std::string_view value)
{
    if (value == "msx1") {
        return Machine::Msx1;
    }
    if (value == "msx2") {
        return Machine::Msx2;
    }
    if (value == "msx2plus") {
        return Machine::Msx2Plus;
    }
    fail(Message::ViewBadMachine, option.name, value);
}

unsigned parseScale(std::string_view value)
{
    // The length is tested first, so an empty value is never indexed. Exactly one digit is
    // accepted, so "08" and "+2" fail, and MAX_SCALE must stay below 10.
    if (value.size() != 1 || value[0] < '1' || value[0] > static_cast<char>('0' + MAX_SCALE)) {
        fail(Message::ViewBadScale, "--scale", value);
    }
    return static_cast<unsigned>(value[0] - '0');
}

bool isHelpOrVersion(std::string_view argument)
{
    return argument == "-h" || argument == "--help" || argument == "--version";
}

// Help and version are looked for first, so that they answer whatever else the line holds.
ViewAction helpOrVersionAsked(int argc, const char* const* argv)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        // Words after "--" are file names, so "-- --help" does not ask for help.
        if (argument == "--") {
            break;
        }
        // The first match wins, and a word standing where an option's value belongs counts too:
        // "--scale --help" shows the help.
        if (isHelpOrVersion(argument)) {
            return argument == "--version" ? ViewAction::ShowVersion : ViewAction::ShowHelp;
        }
    }
    return ViewAction::Convert;
}

}  // namespace

ViewCommand parseViewCommandLine(int argc, const char* const* argv)
{
    ViewCommand command;
    // The argument list may be empty or begin with a null pointer, hence the fallback name.
    command.helpName = baseName(argc > 0 && argv[0] ? argv[0] : "", "kavrilo-view");
    command.action = helpOrVersionAsked(argc, argv);
    // Returns before the second pass, so a wrong option elsewhere on the line is not reported.
    if (command.action != ViewAction::Convert) {
        return command;
    }
    ViewOptions& options = command.options;
    // The views point into argv, and the names are copied to strings when they are stored in the
    // options.
    std::vector<std::string_view> fileNames;
    bool optionsEnded = false;
    ArgumentReader arguments(argc, argv);
    while (!arguments.done()) {
        const std::string_view argument = arguments.next();
        // A lone "-" is a file name, as it is for other tools.
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            fileNames.push_back(argument);
            continue;
        }
        const OptionWord option = splitOption(argument);
        if (option.name == "--") {
            optionsEnded = true;
        } else if (option.name == "--aspect") {
            // A switch without a value: "--aspect=yes" fails, with the whole word as the subject.
            if (option.attachedValue) {
                fail(Message::ViewUnexpectedValue, argument);
            }
            options.aspect = true;
        } else if (option.name == "--mode") {
            const std::string_view value = arguments.valueOf(option);
            options.mode = screenNamed(value);
            if (!options.mode) {
                fail(Message::ViewBadMode, option.name, value);
            }
        } else if (option.name == "--machine") {
            options.machine = parseMachine(option, arguments.valueOf(option));
        } else if (option.name == "--scale") {
            options.scale = parseScale(arguments.valueOf(option));
        } else {
            fail(Message::ViewUnknownOption, argument);
        }
    }

    if (fileNames.empty()) {
        fail(Message::ViewNoInputFile);
    }
    // For a pair this is the page typed first, whichever page it is.
    options.inputName = fileNames[0];
    if (const std::optional<PageFile> page = pageFileOf(extensionOf(fileNames[0]))) {
        // The other page may be named next; any other second name is the output.
        const std::optional<PageFile> next =
            fileNames.size() >= 2 ? pageFileOf(extensionOf(fileNames[1])) : std::nullopt;
        // Two names form a pair only if they are different pages of the same screen; the same page
        // twice makes the second name the output.
        const bool bothNamed = next && next->screen == page->screen && next->page != page->page;
        const std::string other = bothNamed ? std::string(fileNames[1]) : otherPageName(fileNames[0]);
        // Page 0 goes first whatever the order typed, so the weaving can rely on the positions.
        options.pageNames = page->page == 0 ? std::array{options.inputName, other} : std::array{other, options.inputName};
        // Removing the second page leaves the input and at most one output, so the count below
        // fits single files and pairs alike.
        if (bothNamed) {
            fileNames.erase(fileNames.begin() + 1);
        }
    }
    if (fileNames.size() > 2) {
        fail(Message::ViewTooManyFileNames, fileNames[2]);
    }
    options.outputName = fileNames.size() == 2 ? std::string(fileNames[1]) : defaultOutputName(fileNames[0]);
    return command;
}

std::string defaultOutputName(std::string_view inputName)
{
    // The ending is added, not exchanged: "title.sc8" becomes "title.sc8.png".
    return std::string(inputName) + ".png";
}

std::string otherPageName(std::string_view pageName)
{
    std::string other(pageName);
    // Only the last character changes: 0 becomes 1 and anything else becomes 0. The name must not
    // be empty, which holds for names whose extension was recognised as a page's.
    other.back() = other.back() == '0' ? '1' : '0';
    return other;
}

Screen screenModeOf(const ViewOptions& options)
{
    // An explicit mode wins, so a file with any extension can be shown with --mode.
    if (options.mode) {
        return *options.mode;
    }
    const std::string_view extension = extensionOf(options.inputName);
    if (const std::optional<PageFile> page = pageFileOf(extension)) {
        return page->screen;
    }
    for (const Screen screen : EVERY_SCREEN) {
        if (equalsIgnoringCase(extension, screenFileExtension(screen))) {
            return screen;
        }
    }
    fail(Message::ViewUnknownExtension, options.inputName);
}

Machine machineOf(const ViewOptions& options, Screen mode)
{
    // An unset machine equals no value, so it passes this test and the one for the MSX2 below.
    if (options.machine == Machine::Msx1 && !showsOnMsx1(mode)) {
        fail(Message::ViewScreenNotOnMsx1, "--machine msx1");
    }
    if (needsMsx2Plus(mode)) {
        if (options.machine == Machine::Msx2) {
            fail(mode == Screen::Sc12 ? Message::ViewScreen12OnMsx2 : Message::ViewYjkPaletteOnMsx2, "--machine msx2");
        }
        return Machine::Msx2Plus;
    }
    // Without --machine, the earliest machine that shows the screen is chosen: the MSX1 where it
    // can, else the MSX2.
    return options.machine.value_or(showsOnMsx1(mode) ? Machine::Msx1 : Machine::Msx2);
}

}  // namespace kavrilo
