/*
 * Checks how the previewer turns its command line into options, and how those options lead to an
 * output name, a screen and a machine. Words go through parse(), which builds an argv and hands
 * back the command, or through refusal(), which turns a thrown Failure into its message so that a
 * table can compare it. Mode and machine may stay unset after parsing: screenModeOf() then goes by
 * the file extension, and machineOf() picks a machine to suit the screen.
 */
#include "view/scale_picture.h"
#include "core/failure.h"
#include "view/view_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// Puts a program name in front of the words, as main() would get them, so that the first word of a
// test counts as an argument. A refused line throws Failure, which GoogleTest reports when nothing
// catches it.
ViewCommand parse(const std::vector<std::string>& words)
{
    std::vector<const char*> argv{"kavrilo-view"};
    for (const std::string& word : words) {
        // The pointer aims into the caller's string, so the loop must take each word by reference:
        // c_str() of a loop copy would dangle at the next turn.
        argv.push_back(word.c_str());
    }
    return parseViewCommandLine(static_cast<int>(argv.size()), argv.data());
}

// An accepted line gives nullopt, which equals no Message, so a bad line that is wrongly parsed
// fails its comparison instead of passing unseen. Exceptions other than Failure are not caught.
std::optional<Message> refusal(const std::vector<std::string>& words)
{
    try {
        parse(words);
    } catch (const Failure& error) {
        return error.message();
    }
    return std::nullopt;
}

TEST(ViewCommandLine, AcceptsOptionsAnywhereInEitherSpelling)
{
    const ViewOptions options =
        parse({"--scale", "3", "PIC.DAT", "--mode=12", "--machine", "msx2plus", "--aspect", "OUT.png"}).options;
    EXPECT_EQ(options.inputName, "PIC.DAT");
    EXPECT_EQ(options.outputName, "OUT.png");
    EXPECT_EQ(options.mode, Screen::Sc12);
    EXPECT_EQ(options.machine, Machine::Msx2Plus);
    EXPECT_EQ(options.scale, 3u);
    EXPECT_TRUE(options.aspect);

    // A mode or machine that was not given stays nullopt, so later steps can tell it from a
    // choice.
    const ViewOptions defaults = parse({"PIC.SC8"}).options;
    EXPECT_EQ(defaults.outputName, "PIC.SC8.png");
    EXPECT_EQ(defaults.mode, std::nullopt);
    EXPECT_EQ(defaults.machine, std::nullopt);
    EXPECT_EQ(defaults.scale, 1u);
    EXPECT_FALSE(defaults.aspect);

    EXPECT_EQ(parse({"--scale=8", "--mode", "8", "--machine=msx2", "P.SC8"}).options.scale, 8u);
    const std::pair<const char*, Screen> modes[] = {
        {"5", Screen::Sc5}, {"8", Screen::Sc8}, {"10", Screen::Sc10}, {"11", Screen::Sc11}, {"12", Screen::Sc12}};
    for (const auto& [word, screen] : modes) {
        EXPECT_EQ(parse({"--mode", word, "P.DAT"}).options.mode, screen) << word;
        EXPECT_EQ(parse({std::string("--mode=") + word, "P.DAT"}).options.mode, screen) << word;
    }
}

TEST(ViewCommandLine, DoubleDashAndWordsWithoutADashAreFileNames)
{
    // '--' ends the options but is no name itself: '--help' becomes the input, while the scale
    // read before it still counts.
    const ViewOptions options = parse({"--scale", "2", "--", "--help", "-x.png"}).options;
    EXPECT_EQ(options.inputName, "--help");
    EXPECT_EQ(options.outputName, "-x.png");
    EXPECT_EQ(options.scale, 2u);
    EXPECT_EQ(parse({"-"}).options.inputName, "-");
    EXPECT_EQ(parse({"/Q1"}).options.inputName, "/Q1");  // the converter's options mean nothing here
}

TEST(ViewCommandLine, HelpAndVersionAnswerWhateverElseTheLineHolds)
{
    EXPECT_EQ(parse({"-h"}).action, ViewAction::ShowHelp);
    // Alone, 99 would be refused as out of range and --bogus as unknown, so a bad word must not
    // end the parsing before a help or version option further on has been seen.
    EXPECT_EQ(parse({"--scale", "99", "--help"}).action, ViewAction::ShowHelp);
    EXPECT_EQ(parse({"--bogus", "--version"}).action, ViewAction::ShowVersion);
    EXPECT_EQ(parse({"--", "--help"}).action, ViewAction::Convert);
}

TEST(ViewCommandLine, RefusesBadWords)
{
    struct Case {
        std::vector<std::string> words;
        Message message;
    };
    // An option with no word after it misses its value, but '--scale=' has one, the empty text,
    // and so gets the message for a bad scale. '05' shows that a mode is matched as a word, not as
    // a number. Scale '10' would pass as 1 if just its first digit were read, and '2x' as 2 if
    // trailing letters were ignored.
    const Case cases[] = {
        {{}, Message::ViewNoInputFile},
        {{"--scale", "2"}, Message::ViewNoInputFile},
        {{"A.SC8", "B.png", "C"}, Message::ViewTooManyFileNames},
        {{"-x", "A.SC8"}, Message::ViewUnknownOption},
        {{"--scales=2", "A.SC8"}, Message::ViewUnknownOption},
        {{"A.SC8", "--scale"}, Message::ViewMissingValue},
        {{"A.SC8", "--mode"}, Message::ViewMissingValue},
        {{"--aspect=1", "A.SC8"}, Message::ViewUnexpectedValue},
        {{"--mode", "9", "A.SC8"}, Message::ViewBadMode},
        {{"--mode", "05", "A.SC8"}, Message::ViewBadMode},
        {{"--mode", "SC5", "A.SC8"}, Message::ViewBadMode},
        {{"--mode=", "A.SC8"}, Message::ViewBadMode},
        {{"--machine", "MSX2", "A.SC8"}, Message::ViewBadMachine},
        {{"--machine", "msx3", "A.SC8"}, Message::ViewBadMachine},
        {{"--scale", "0", "A.SC8"}, Message::ViewBadScale},
        {{"--scale", "9", "A.SC8"}, Message::ViewBadScale},
        {{"--scale", "10", "A.SC8"}, Message::ViewBadScale},
        {{"--scale", "2x", "A.SC8"}, Message::ViewBadScale},
        {{"--scale=", "A.SC8"}, Message::ViewBadScale},
    };
    for (const Case& testCase : cases) {
        std::string words;
        for (const std::string& word : testCase.words) {
            words += word + ' ';
        }
        EXPECT_EQ(refusal(testCase.words), testCase.message) << words;
    }
}

// The whole name with .png added, so that it can never be the picture the screen file was made
// from (photo.png gives photo.SC8, whose preview must not be photo.png).
TEST(DefaultOutputName, AddsPngToTheWholeName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"PIC.SC8", "PIC.SC8.png"},         {"pic.scc", "pic.scc.png"},       {"a.b.SC8", "a.b.SC8.png"},
        {"PIC", "PIC.png"},                 {"dir.v2/PIC", "dir.v2/PIC.png"}, {"dir/.SC8", "dir/.SC8.png"},
        {"/abs/path/x.SC8", "/abs/path/x.SC8.png"}, {"PIC.", "PIC..png"},  {"photo.png", "photo.png.png"},
    };
    for (const auto& [input, output] : cases) {
        EXPECT_EQ(defaultOutputName(input), output) << input;
    }
}

TEST(ScreenModeOf, ExtensionInAnyCaseUnlessModeIsGiven)
{
    const auto modeOf = [](const char* name, std::optional<Screen> given = std::nullopt) {
        ViewOptions options;
        options.inputName = name;
        options.mode = given;
        return screenModeOf(options);
    };
    // The last character is not always the number of the screen: SCC means SCREEN 12, SCA 10 and
    // SCB 11.
    const std::pair<const char*, Screen> byExtension[] = {
        {"PIC.SC8", Screen::Sc8},  {"dir/pic.sc8", Screen::Sc8}, {"pic.Sc8", Screen::Sc8},   {"PIC.SCC", Screen::Sc12},
        {"pic.scc", Screen::Sc12}, {"PIC.SC5", Screen::Sc5},     {"pic.sc5", Screen::Sc5},   {"PIC.SCA", Screen::Sc10},
        {"pic.Sca", Screen::Sc10}, {"PIC.SCB", Screen::Sc11},    {"pic.scb", Screen::Sc11},
    };
    for (const auto& [name, screen] : byExtension) {
        EXPECT_EQ(modeOf(name), screen) << name;
    }
    EXPECT_EQ(modeOf("PIC.SC8", Screen::Sc12), Screen::Sc12);
    EXPECT_EQ(modeOf("PIC.SCB", Screen::Sc5), Screen::Sc5);
    EXPECT_EQ(modeOf("PIC.BIN", Screen::Sc8), Screen::Sc8);
    // The extension must match whole ('SC88' fails), belong to the last part of the path
    // ('dir.SC8/PIC' fails) and have a name before it ('.SC8' fails).
    for (const char* unknown : {"PIC.BIN", "PIC", "PIC.SC88", "SC8", "dir.SC8/PIC", ".SC8", "PIC.SC9", "PIC.SCD", "PIC.SC1"}) {
        EXPECT_THROW(modeOf(unknown), Failure) << unknown;
    }
}

TEST(MachineOf, TheYjkScreensAreAlwaysTheMsx2Plus)
{
    ViewOptions options;
    // Both machines can show these two screens, so a request is followed as it stands and a
    // missing one means the MSX2.
    for (const Screen screen : {Screen::Sc5, Screen::Sc8}) {
        options.machine = std::nullopt;
        EXPECT_EQ(machineOf(options, screen), Machine::Msx2);
        options.machine = Machine::Msx2Plus;
        EXPECT_EQ(machineOf(options, screen), Machine::Msx2Plus);
        options.machine = Machine::Msx2;
        EXPECT_EQ(machineOf(options, screen), Machine::Msx2);
    }
    const std::pair<Screen, Message> yjk[] = {
        {Screen::Sc10, Message::ViewYjkPaletteOnMsx2}, {Screen::Sc11, Message::ViewYjkPaletteOnMsx2},
        {Screen::Sc12, Message::ViewScreen12OnMsx2}};
    for (const auto& [screen, message] : yjk) {
        options.machine = std::nullopt;
        EXPECT_EQ(machineOf(options, screen), Machine::Msx2Plus);
        options.machine = Machine::Msx2Plus;
        EXPECT_EQ(machineOf(options, screen), Machine::Msx2Plus);
        options.machine = Machine::Msx2;
        // Caught by hand because EXPECT_THROW would not check which message came. ADD_FAILURE
        // records a missing throw and lets the loop go on to the next screen.
        try {
            machineOf(options, screen);
            ADD_FAILURE() << "an MSX2 was taken for SCREEN " << screenNumeral(screen);
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), message);
        }
    }
}

// SCREEN 2 in the MSX's own colours unless an MSX2 is asked for; no other screen on the MSX.
TEST(MachineOf, OnlyScreen2OnTheMsx)
{
    ViewOptions options;
    EXPECT_EQ(machineOf(options, Screen::Sc2), Machine::Msx1);
    EXPECT_EQ(machineOf(options, Screen::Sc4), Machine::Msx2);
    options.machine = Machine::Msx2;
    EXPECT_EQ(machineOf(options, Screen::Sc2), Machine::Msx2);
    options.machine = Machine::Msx1;
    EXPECT_EQ(machineOf(options, Screen::Sc2), Machine::Msx1);
    for (const Screen screen : {Screen::Sc4, Screen::Sc5, Screen::Sc8, Screen::Sc10, Screen::Sc12}) {
        try {
            machineOf(options, screen);
            ADD_FAILURE() << "the MSX was taken for SCREEN " << screenNumeral(screen);
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), Message::ViewScreenNotOnMsx1);
        }
    }
}

TEST(ViewHelpText, GivesTheAspectFactorInUse)
{
    // Built from the constants, so changing the factor without the help text fails here. The run
    // of spaces in the searched text counts too: realigning the option column breaks the match.
    const std::string factor = std::to_string(ASPECT_WIDTH) + "/" + std::to_string(ASPECT_HEIGHT);
    EXPECT_NE(viewHelpText("kavrilo-view").find("--aspect                 also stretch the width by " + factor), std::string::npos);
}

TEST(ViewHelpText, TellsEveryOptionAndModeUnderTheProgramsOwnName)
{
    // The help name is the last part of argv[0], without its directories: '/opt/tools/kview' gives
    // 'kview'.
    const std::vector<const char*> argv{"/opt/tools/kview", "--help"};
    const ViewCommand command = parseViewCommandLine(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(command.helpName, "kview");
    const std::string help = viewHelpText(command.helpName);
    EXPECT_TRUE(help.starts_with("Usage: kview [OPTION]... SCREENFILE [OUTPUT.png]\n")) << help;
    for (const char* told : {"--mode 2|4|5|8|10|11|12", "--machine msx1|msx2|msx2plus", "--scale N", "--aspect",
                             "-h, --help", "--version", ".SC2", ".SC4", ".SC8", ".SCC", ".SC5", ".SCA", ".SCB",
                             "--mode 6|7", ".SC6", ".SC7",
                             "PIC.SC8.png", "Exit status",
                             "man kavrilo-view"}) {
        EXPECT_NE(help.find(told), std::string::npos) << told;
    }
}

}  // namespace
