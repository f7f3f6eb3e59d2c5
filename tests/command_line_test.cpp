/*
 * Feeds word lists to the command line parser and compares the resulting settings, or the text and
 * exit status with which a run ends. Nearly every test goes through one helper that turns the
 * parser's result or its Failure into a plain record, so accepted and refused command lines are
 * checked alike. The tests pin down the precedence of options, the defaults that depend on screen
 * and quality, how output names are derived, and the exact wording of messages. No picture is
 * converted; the disk matters only for words that begin with a slash, where an existing file or
 * directory tells a name from an option.
 */
#include "app/command_line.h"
#include "core/failure.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

// What a run would show and return. For a refused line, help, version or usage, the text is set;
// settings are meaningful only if the parser returned a command, since a Failure leaves them at
// their defaults.
struct Outcome {
    Settings settings;
    std::string exitText;  // empty when the command line was accepted
    // Stays 0 for help and version as well as for a conversion, so a test of success with text
    // must look at both fields.
    int exitStatus = 0;
};

// Runs the parser as main would, with the program's path as word 0, and folds its three ways of
// ending into one Outcome: a command to convert, a command to show some text, or a thrown Failure.
Outcome parse(std::vector<std::string> words, std::string programPath = "kavrilo")
{
    // The array borrows pointers from programPath and words. Both are parameters held by value, so
    // they live until the return; looping over copies of the words instead of references would
    // leave dangling pointers.
    std::vector<const char*> argv{programPath.c_str()};
    for (const std::string& word : words) {
        argv.push_back(word.c_str());
    }
    Outcome outcome;
    try {
        // A Failure thrown here skips the assignment and the switch, so the outcome then carries
        // only the message and status set in the handler.
        const Command command = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        outcome.settings = command.settings;
        switch (command.action) {
        case Action::Convert: break;
        case Action::ShowUsage:
            // Usage and help take different name fields of the command: the usage text shows the
            // path cut by its own rule, the help a short name. The usage text is also the one
            // shown text that counts as a failure.
            outcome.exitText = usageText(command.programName);
            outcome.exitStatus = 1;
            break;
        case Action::ShowHelp: outcome.exitText = helpText(command.helpName); break;
        // The name is fixed here, so programPath has no influence on the version line that the
        // tests see.
        case Action::ShowVersion: outcome.exitText = versionText("kavrilo"); break;
        }
    } catch (const Failure& failure) {
        // The message is compared as converterLine forms it from the Failure, so the expected
        // strings in the tables below are whole lines, not fragments.
        outcome.exitText = converterLine(failure);
        outcome.exitStatus = 1;
    }
    return outcome;
}

// Compared character for character, including the odd spacing and the missing newline at the end.
// A change to the wording or alignment of the usage text has to be made here too.
const std::string USAGE_TAIL =
    "    option:\n"
    "       /M1 : Mode1 ( 1dot to 1dot )\n"
    "       /M2 : Mode2 ( full of BMP data to full screen of SC8 )\n"
    "       /M3 : Mode3 ( full of BMP data to SC8 , including aspect ratio )\n"
    "       /Xn , /Yn : aspect ratio ( ignore when mode1,mode2  )   1 <= n <= 9\n"
    "       /Q1 : Quality mode #1. SC8 256 colors\n"
    "       /Q2 : Quality mode #2. SC8 pseudo 1575 colors\n"
    "       /Q3 : Quality mode #3. SC8 error diffusion\n"
    "       /Q4 : Quality mode #4. SC12 simple conversion\n"
    "       /Q5 : Quality mode #5. SC12 intensity adjustment\n"
    "       /Q6 : Quality mode #6. SC12 intensity adjustment (another)\n"
    "             default is  /M1 , /X5 , /Y4 , /Q1.";

// Builds the whole expected usage text around the one part that varies, the name shown for the
// program.
std::string usageFor(const std::string& shownName)
{
    return "BMP -> SC8 (bsave format) converter \"KAVRILO.EXE ver. 2.12\"\n"
           "usage : " + shownName + "  [/Mn]  [/Xn]  [/Yn]  [/Qn]  filename.bmp  [filename.sc8]\n" + USAGE_TAIL;
}

TEST(UsageText, IsPrintedWhenNoFileIsNamedAndEndsWithFailure)
{
    // The first element is spelled out as a vector to give the braced list its element type; the
    // others convert to it. Options alone, even valid ones, do not count as naming a file.
    for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"/Q2"}, {"/m3", "/d1"}}) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, usageFor("kavrilo"));
        EXPECT_EQ(outcome.exitStatus, 1);
    }
}

TEST(UsageText, ShowsTheProgramNameAfterTheLastColonOrBackslash)
{
    // The name starts after the last colon or backslash, and when nothing is left the text shows
    // "(T^T)". A forward slash does not cut: "./build/kavrilo" is shown whole.
    const std::pair<std::string, std::string> cases[] = {
        {"C:\\TOOLS\\CONV.EXE", "CONV.EXE"}, {"A:CONV", "CONV"},         {"", "(T^T)"},
        {"C:\\TOOLS\\", "(T^T)"},             {"D:", "(T^T)"},            {"./build/kavrilo", "./build/kavrilo"},
    };
    for (const auto& [path, shown] : cases) {
        EXPECT_EQ(parse({}, path).exitText, usageFor(shown)) << path;
    }
}

TEST(HelpAndVersion, AnswerBeforeAnyOptionIsTestedAndSucceed)
{
    // /Q0 is a bad option and stands first, yet the help is shown with status 0: the request for
    // help is found before the options are judged.
    const Outcome help = parse({"/Q0", "--help"});
    EXPECT_TRUE(help.exitText.starts_with("Usage: kavrilo [OPTION]... PICTURE [OUTPUT]\n")) << help.exitText;
    EXPECT_EQ(help.exitStatus, 0);

    // When both are asked for, the first one on the line is answered, and a file name ahead of it
    // makes no difference. The call with the two swapped, further down, gives the help.
    const Outcome version = parse({"PIC", "--version", "--help"});
    EXPECT_EQ(version.exitText, std::string("kavrilo ") + KAVRILO_TEST_VERSION);
    EXPECT_EQ(version.exitStatus, 0);

    EXPECT_EQ(parse({"--help", "--version"}).exitText, help.exitText);

    // The short form must give the same text as --help, alone or behind a file name and a valid
    // option.
    for (const std::vector<std::string>& words : {std::vector<std::string>{"-h"}, {"PIC.BMP", "/Q9", "-h"}}) {
        const Outcome shortHelp = parse(words);
        EXPECT_EQ(shortHelp.exitText, help.exitText);
        EXPECT_EQ(shortHelp.exitStatus, 0);
    }
}

// The help names every option that the command line takes, the forms it reads and where to read
// more, under the name by which the program was started; the run without any name keeps the
// usage text.
TEST(HelpAndVersion, TheHelpTellsEveryOptionUnderTheProgramsOwnName)
{
    // Started by a path with forward slashes, which the help cuts down to the last part, unlike
    // the usage text.
    const std::string help = parse({"--help"}, "/usr/local/bin/kavrilo").exitText;
    // Fragments that must occur somewhere in the help, in whatever order. The entry "--  " keeps
    // its two spaces so that it matches the end-of-options line and not the start of some long
    // option. A new option should get its entry here.
    const char* const told[] = {"/M1", "/M2", "/M3", "/Xn, /Yn", "/Q1", "/Q2", "/Q3", "/Q4", "/Q5", "/Q6", "/Q7",
                                "/Q8", "/Q9", "/D1", "--screen N", "2, 4 to 8, 10, 11 or 12", "--machine msx1|msx2", "--dither none|diffuse", "--compressible N",
                                "--  ", "-h, --help", "--version", "BMP, PNG, JPEG, GIF or WebP", "SC8", "SCC",
                                "SC5", "SCA", "SCB", "Exit status", "man kavrilo", "--output bsave|raw|c|asm|rom",
                                "--compress zx0|zx0-classic|pletter|none", "--part image|palette|patterns|names|colours",
                                "--asm-syntax pasmo|sdasz80",
                                "--batch", "--out-dir DIR", "--palette FILE", "--palette-out FILE", "--shared-palette"};
    for (const char* text : told) {
        EXPECT_NE(help.find(text), std::string::npos) << text;
    }
    EXPECT_TRUE(help.starts_with("Usage: kavrilo ")) << help;
    EXPECT_TRUE(parse({"-h"}, "./k2").exitText.starts_with("Usage: k2 "));
    // An empty program path falls back to "kavrilo" in the help, where the usage text would show
    // "(T^T)".
    EXPECT_TRUE(parse({"-h"}, "").exitText.starts_with("Usage: kavrilo "));
    EXPECT_NE(help, usageFor("kavrilo"));
    EXPECT_EQ(parse({}, "/usr/local/bin/kavrilo").exitText, usageFor("/usr/local/bin/kavrilo"));
}

TEST(HelpAndVersion, AreFileNamesAfterTheEndOfOptions)
{
    // Behind "--" the word is a plain input name. It has no dot, so the extension is added to the
    // whole of it.
    const Outcome outcome = parse({"--", "--help"});
    EXPECT_EQ(outcome.exitText, "");
    EXPECT_EQ(outcome.settings.inputName, "--help");
    EXPECT_EQ(outcome.settings.outputName, "--help.SC8");
}

TEST(Options, SetTheirFieldsInEitherCaseAndTheLastOneWins)
{
    // /x9 is overwritten by the later /X2, so the ratio is 2 to 7. The mix of small and capital
    // letters shows that case is ignored for every option used here.
    const Settings settings = parse({"/m3", "/x9", "/X2", "/y7", "/q5", "/D1", "PIC.BMP"}).settings;
    EXPECT_EQ(settings.mode, 3);
    EXPECT_EQ(settings.aspectX, 2);
    EXPECT_EQ(settings.aspectY, 7);
    EXPECT_EQ(settings.quality, 5);
    EXPECT_EQ(settings.showProgress, 1);
}

TEST(Options, DefaultsAndIgnoredLetters)
{
    // /Z5 and /15 have the shape of an option, a slash, one character and a digit, and are
    // accepted without changing a field. /d7 does set its field, and the digit is kept as 7 rather
    // than reduced to a yes or no.
    const Settings settings = parse({"/Z5", "/15", "/d7", "PIC.BMP"}).settings;
    EXPECT_EQ(settings.mode, 1);
    EXPECT_EQ(settings.aspectX, 5);
    EXPECT_EQ(settings.aspectY, 4);
    EXPECT_EQ(settings.quality, 1);
    EXPECT_EQ(settings.showProgress, 7);
    EXPECT_EQ(settings.outputName, "PIC.SC8");
}

TEST(Options, BadOnesEndTheRunAtTheFirstOne)
{
    // An option is one character and one digit within that option's range. /Q10 and /M2/Q3 are too
    // long, /M4 is out of range, and /Z0 fails although its letter is otherwise ignored. The
    // message quotes the word as typed, and with several bad words the first is reported: /Q0
    // before /M9.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"/"}, "Bad Option '/'."},
        {{"//"}, "Bad Option '//'."},
        {{"/Q"}, "Bad Option '/Q'."},
        {{"/Q0"}, "Bad Option '/Q0'."},
        {{"/Q10"}, "Bad Option '/Q10'."},
        {{"/M4"}, "Bad Option '/M4'."},
        {{"/Q12"}, "Bad Option '/Q12'."},
        {{"/QA"}, "Bad Option '/QA'."},
        {{"/M2/Q3"}, "Bad Option '/M2/Q3'."},
        {{"/Z0"}, "Bad Option '/Z0'."},
        {{"PIC.BMP", "/Q0", "/M9"}, "Bad Option '/Q0'."},
        {{"/no-such-directory/x.bmp"}, "Bad Option '/no-such-directory/x.bmp'."},
        {{"PIC", "/M4"}, "Bad Option '/M4'."},  // options are tested before the file name
        {{"A.BMP", "B.BMP", "C.BMP", "/M4"}, "Bad Option '/M4'."},
    };
    for (const auto& [words, message] : cases) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, message);
        EXPECT_EQ(outcome.exitStatus, 1);
    }
}

TEST(LongOptions, ChooseTheScreenAndTheDitherInEitherSpelling)
{
    // Holds the settings after all defaults are worked out, not the words' literal values.
    // --screen 8 without a /Q expects quality 7 and --screen 12 expects 8, while --screen 5 leaves
    // the general default of 1.
    struct Case {
        std::vector<std::string> words;
        Screen screen;
        std::uint8_t quality;
        Dither dither;
        std::string output;
    };
    // Both spellings, "--name value" and "--name=value", must behave alike and may stand before or
    // after the file name. The dither is the one that will really be used: asking for search with
    // /Q3 yields Diffuse, since that quality has no search, and leaving it out with /Q7 yields
    // Search.
    const Case cases[] = {
        {{"--screen", "5", "PIC.BMP"}, Screen::Sc5, 1, Dither::Search, "PIC.SC5"},
        {{"PIC.BMP", "--screen=10"}, Screen::Sc10, 1, Dither::Diffuse, "PIC.SCA"},
        {{"--screen", "11", "pic.png"}, Screen::Sc11, 1, Dither::Diffuse, "pic.SCB"},
        {{"--screen", "5", "/Q7", "PIC.BMP"}, Screen::Sc5, 7, Dither::Search, "PIC.SC5"},
        {{"/q9", "--screen=11", "PIC"}, Screen::Sc11, 9, Dither::Diffuse, "PIC.SCB"},
        // SCREEN 8 and 12 take the /Q given, or their quality for photos.
        {{"--screen=8", "PIC.BMP"}, Screen::Sc8, 7, Dither::Search, "PIC.SC8"},
        {{"--screen", "12", "PIC.BMP"}, Screen::Sc12, 8, Dither::Diffuse, "PIC.SCC"},
        {{"--screen", "8", "--dither=none", "PIC.BMP"}, Screen::Sc8, 7, Dither::None, "PIC.SC8"},
        {{"/Q7", "--screen", "8", "PIC.BMP"}, Screen::Sc8, 7, Dither::Search, "PIC.SC8"},
        {{"/Q7", "--dither", "diffuse", "PIC.BMP"}, Screen::Sc8, 7, Dither::Diffuse, "PIC.SC8"},
        {{"--screen=5", "--dither=diffuse", "PIC.BMP"}, Screen::Sc5, 1, Dither::Diffuse, "PIC.SC5"},
        {{"--screen", "12", "PIC.BMP", "/Q9"}, Screen::Sc12, 9, Dither::Diffuse, "PIC.SCC"},
        {{"/Q5", "/Q3", "--screen=8", "PIC.BMP"}, Screen::Sc8, 3, Dither::Diffuse, "PIC.SC8"},
        {{"--dither", "none", "/Q8", "PIC.BMP"}, Screen::Sc12, 8, Dither::None, "PIC.SCC"},
        {{"--dither=none", "--screen=5", "PIC.BMP"}, Screen::Sc5, 1, Dither::None, "PIC.SC5"},
        {{"--dither=none", "--dither", "diffuse", "PIC.BMP"}, Screen::Sc8, 1, Dither::Diffuse, "PIC.SC8"},
        {{"--dither", "none", "/Q3", "PIC.BMP"}, Screen::Sc8, 3, Dither::None, "PIC.SC8"},  // and changes nothing
        {{"--screen=5", "--screen=12", "PIC.BMP"}, Screen::Sc12, 8, Dither::Diffuse, "PIC.SCC"},  // the later one holds
        {{"--screen", "5", "--", "--screen"}, Screen::Sc5, 1, Dither::Search, "--screen.SC5"},
        {{"--screen", "10", "PIC.BMP", "OUT.DAT"}, Screen::Sc10, 1, Dither::Diffuse, "OUT.DAT"},
        {{"--screen", "2", "PIC.BMP"}, Screen::Sc2, 1, Dither::Diffuse, "PIC.SC2"},
        {{"--screen=4", "/Q8", "PIC.BMP"}, Screen::Sc4, 8, Dither::Diffuse, "PIC.SC4"},
        {{"--machine", "msx2", "--screen", "2", "PIC.BMP"}, Screen::Sc2, 1, Dither::Diffuse, "PIC.SC2"},
        {{"--screen", "7", "PIC.BMP"}, Screen::Sc7, 1, Dither::Search, "PIC.SC7"},
        {{"--screen=6", "--dither", "none", "PIC.BMP"}, Screen::Sc6, 1, Dither::None, "PIC.SC6"},
        {{"--screen", "7", "--dither", "diffuse", "PIC.BMP"}, Screen::Sc7, 1, Dither::Diffuse, "PIC.SC7"},
        // The search is for /Q7 and SCREEN 5, their default, and SCREEN 2 and 4 when asked;
        // every other setting diffuses.
        {{"/Q7", "PIC.BMP"}, Screen::Sc8, 7, Dither::Search, "PIC.SC8"},
        {{"/Q7", "--dither", "search", "PIC.BMP"}, Screen::Sc8, 7, Dither::Search, "PIC.SC8"},
        {{"--dither=search", "--screen=5", "PIC.BMP"}, Screen::Sc5, 1, Dither::Search, "PIC.SC5"},
        {{"--dither=search", "--screen=8", "PIC.BMP"}, Screen::Sc8, 7, Dither::Search, "PIC.SC8"},
        {{"--dither", "search", "/Q3", "PIC.BMP"}, Screen::Sc8, 3, Dither::Diffuse, "PIC.SC8"},
        {{"--dither", "search", "/Q8", "PIC.BMP"}, Screen::Sc12, 8, Dither::Diffuse, "PIC.SCC"},
        {{"--dither", "search", "--screen", "10", "PIC.BMP"}, Screen::Sc10, 1, Dither::Diffuse, "PIC.SCA"},
        {{"--dither", "search", "--screen", "2", "PIC.BMP"}, Screen::Sc2, 1, Dither::Search, "PIC.SC2"},
        {{"--screen=4", "--dither=search", "PIC.BMP"}, Screen::Sc4, 1, Dither::Search, "PIC.SC4"},
    };
    for (const Case& test : cases) {
        // Joined only to label a failed check, as many rows share the same output name.
        std::string words;
        for (const std::string& word : test.words) {
            words += word + ' ';
        }
        const Outcome outcome = parse(test.words);
        EXPECT_EQ(outcome.exitText, "") << words;
        // Asks screenWritten() and not the screen field, which stays empty when only a /Q was
        // given. In the row with /Q8 and no --screen, the quality alone leads to SCREEN 12.
        EXPECT_EQ(outcome.settings.screenWritten(), test.screen) << words;
        EXPECT_EQ(outcome.settings.quality, test.quality) << words;
        EXPECT_EQ(outcome.settings.dither, test.dither) << words;
        EXPECT_EQ(outcome.settings.outputName, test.output) << words;
    }
    // Without --machine, SCREEN 2 is made for the MSX1. When the option is repeated, the last one
    // holds.
    EXPECT_EQ(parse({"--screen", "2", "PIC"}).settings.machine, Machine::Msx1);
    EXPECT_EQ(parse({"--screen", "2", "--machine=msx2", "PIC"}).settings.machine, Machine::Msx2);
    EXPECT_EQ(parse({"--machine", "msx2", "--machine", "msx1", "--screen", "2", "PIC"}).settings.machine, Machine::Msx1);
    // Without --screen the quality decides, as it always has.
    EXPECT_EQ(parse({"/Q4", "PIC"}).settings.screen, std::nullopt);
}

TEST(LongOptions, CompressibleSetsTheSearchsStrengthWhereverItStands)
{
    // The strength is 0 unless given, and both ends of the range, 0 and 100, are accepted. The
    // option may stand ahead of the --screen or /Q7 that permits it, so the combination can only
    // be judged after all words are read.
    EXPECT_EQ(parse({"PIC"}).settings.compressible, 0);
    EXPECT_EQ(parse({"/Q7", "--compressible", "30", "PIC"}).settings.compressible, 30);
    EXPECT_EQ(parse({"--compressible=100", "--screen=5", "PIC"}).settings.compressible, 100);
    EXPECT_EQ(parse({"--compressible", "0", "--dither", "search", "/Q7", "PIC"}).settings.compressible, 0);
}

TEST(LongOptions, BadOnesEndTheRunWithOneLine)
{
    // The two endings of the refusals of a /Q beside --screen: one for SCREEN 8 and 12, which
    // share out the qualities between them, the other for screens whose encoder does not use them.
    const std::string other = ": it is a quality of the other screen.";
    const std::string own = ", whose encoder is its own: only /Q7 to /Q9 are taken, and change nothing.";
    // A bad word is reported where it stands, so /Q0 and a bad screen give the message of
    // whichever comes first. Clashes between good options come later, but still before the check
    // for a missing picture: --screen 12 with /Q1 and no file is refused, not answered with the
    // usage text. A value is taken as it comes, even "--". The vector is not const because the
    // loops below add rows.
    std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{"--screen", "9", "PIC"}, "Bad screen '9': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"--screen=", "PIC"}, "Bad screen '': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"--screen", "05", "PIC"}, "Bad screen '05': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"--screen=SC5", "PIC"}, "Bad screen 'SC5': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"--screen", "--", "PIC"}, "Bad screen '--': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"PIC", "--screen"}, "Option '--screen' needs a value."},
        {{"PIC", "--dither"}, "Option '--dither' needs a value."},
        {{"--dither", "yes", "PIC"}, "Bad dither 'yes': --dither is diffuse, none or search."},
        {{"--dither=None", "PIC"}, "Bad dither 'None': --dither is diffuse, none or search."},
        {{"--frobnicate", "PIC"}, "Unknown option '--frobnicate'."},
        {{"PIC", "--screens=5"}, "Unknown option '--screens=5'."},
        {{"---screen", "5", "PIC"}, "Unknown option '---screen'."},
        {{"--Screen", "5", "PIC"}, "Unknown option '--Screen'."},
        {{"--frobnicate"}, "Unknown option '--frobnicate'."},  // options are tested before the file names
        {{"--screen", "8", "/Q4", "PIC"}, "/Q4 is refused with --screen 8" + other},
        {{"/Q7", "--screen=12", "PIC"}, "/Q7 is refused with --screen 12" + other},
        {{"--screen", "12", "/Q1"}, "/Q1 is refused with --screen 12" + other},
        {{"--screen", "9", "/Q0", "PIC"}, "Bad screen '9': --screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12."},
        {{"/Q0", "--screen", "9", "PIC"}, "Bad Option '/Q0'."},
        {{"--screen", "2", "--machine", "msx2plus", "PIC"}, "Bad machine 'msx2plus': --machine is msx1 or msx2."},
        {{"--screen", "2", "PIC", "--machine"}, "Option '--machine' needs a value."},
        {{"--machine", "msx2", "PIC"}, "--machine is taken only with --screen 2."},
        {{"--machine=msx1", "--screen", "4", "PIC"}, "--machine is taken only with --screen 2."},
    };
    const std::string strength = ": --compressible is a whole number from 0 to 100.";
    // The whole text must be a number in range, so a sign, a fraction, trailing letters and an
    // empty value fail. 4294967326 is 2^32 + 30: cut to 32 bits it would become 30 and pass, so
    // overflow has to be noticed.
    for (const std::string value : {"101", "-1", "+5", "3.5", "30x", "", "4294967326"}) {
        cases.push_back({{"/Q7", "--compressible=" + value, "PIC"}, "Bad strength '" + value + "'" + strength});
    }
    const std::string searchOnly = "--compressible is taken only with the search dither of /Q7 and SCREEN 5, 6 and 7.";
    // Each row ends up with a dither or screen that the strength does not serve. The empty row is
    // the default SCREEN 8 with /Q1, and SCREEN 2 is refused even when its search is asked for.
    for (const std::vector<std::string>& others : std::vector<std::vector<std::string>>{
             {"/Q8"}, {"/Q3"}, {}, {"/Q7", "--dither", "diffuse"}, {"--screen", "5", "--dither=none"}, {"--screen", "10"},
             {"--screen", "2", "--dither", "search"}}) {
        std::vector<std::string> words = others;
        // 30 is a valid strength, so the refusal can only come from the combination.
        words.insert(words.end(), {"--compressible", "30", "PIC"});
        cases.push_back({words, searchOnly});
    }
    // Adds 5 x 6 = 30 rows, one for each pair of screen and quality. The first expects "/Q1 is
    // refused with --screen 2" followed by the shared ending.
    for (const std::string screen : {"2", "4", "5", "10", "11"}) {
        for (int quality = 1; quality <= 6; ++quality) {
            const std::string option = "/Q" + std::to_string(quality);
            cases.push_back({{"--screen", screen, option, "PIC"}, option + " is refused with --screen " + screen + own});
        }
    }
    for (const auto& [words, message] : cases) {
        const Outcome outcome = parse(words);
        // The label shows the first two words; the test of the size is needed because one row has
        // a single word.
        EXPECT_EQ(outcome.exitText, message) << words[0] << ' ' << (words.size() > 1 ? words[1] : "");
        EXPECT_EQ(outcome.exitStatus, 1) << message;
    }
    // Good long options without a picture give the usage text, as the slash options do.
    const Outcome bare = parse({"--screen", "5", "--dither=none"});
    EXPECT_EQ(bare.exitText, usageFor("kavrilo"));
    EXPECT_EQ(bare.exitStatus, 1);
    // Help also goes ahead of a bad value of a long option, as it does ahead of a bad slash
    // option.
    EXPECT_EQ(parse({"--screen", "9", "--help"}).exitText, parse({"--help"}).exitText);
}

TEST(FileNames, DeriveTheOutputNameFromTheFinalQuality)
{
    struct Case {
        std::vector<std::string> words;
        std::string input;
        std::string output;
    };
    // The extension follows the last /Q on the line, even one behind the file name, so the name is
    // made after all options are read: /Q6 then /Q3 gives .SC8. A second file name is kept as it
    // is, whatever the quality. A word with a single dash, like -Q2.bmp, is a file name and not an
    // option.
    const Case cases[] = {
        {{"PIC.BMP"}, "PIC.BMP", "PIC.SC8"},
        {{"PIC.BMP", "/Q4"}, "PIC.BMP", "PIC.SCC"},
        {{"/Q4", "PIC.BMP"}, "PIC.BMP", "PIC.SCC"},
        {{"/Q6", "/Q3", "PIC.BMP"}, "PIC.BMP", "PIC.SC8"},
        {{"/Q7", "PIC.BMP"}, "PIC.BMP", "PIC.SC8"},
        {{"/q8", "PIC.BMP"}, "PIC.BMP", "PIC.SCC"},
        {{"PIC.BMP", "/Q9"}, "PIC.BMP", "PIC.SCC"},
        {{"/Q9", "/Q7", "PIC.BMP"}, "PIC.BMP", "PIC.SC8"},
        {{"photo.bmp"}, "photo.bmp", "photo.SC8"},
        {{"PIC.BMP", "OUT.DAT", "/Q5"}, "PIC.BMP", "OUT.DAT"},
        {{"-Q2.bmp"}, "-Q2.bmp", "-Q2.SC8"},
        {{"/Q2", "--", "/home/user/pic.bmp"}, "/home/user/pic.bmp", "/home/user/pic.SC8"},
        {{"--", "/tmp/a.bmp", "--"}, "/tmp/a.bmp", "--"},  // only the first "--" ends the options
    };
    for (const Case& test : cases) {
        const Outcome outcome = parse(test.words);
        EXPECT_EQ(outcome.exitText, "");
        EXPECT_EQ(outcome.settings.inputName, test.input);
        EXPECT_EQ(outcome.settings.outputName, test.output);
    }
}

TEST(DataOptions, ChooseTheFormThePackingAndThePartAndNameTheOutputByThem)
{
    // Expected form, packing and part, with the output name that follows from them when none is
    // given.
    struct Case {
        std::vector<std::string> words;
        OutputForm output;
        Compression compression;
        ScreenPart part;
        std::string outputName;
    };
    // The derived name is the stem, a short mark for a part other than the image, and the
    // extension of the form: the colours of p.png as raw data become p.col.bin. For raw data the
    // packing replaces .bin, and both kinds of zx0 share .zx0. The assembler syntax decides
    // between .asm and .s. A given name such as x.bin is left alone.
    const Case cases[] = {
        {{"p.png"}, OutputForm::Bsave, Compression::None, ScreenPart::Image, "p.SC8"},
        {{"--output", "raw", "--screen", "5", "p.png"}, OutputForm::Raw, Compression::None, ScreenPart::Image, "p.bin"},
        {{"--output=raw", "--compress=zx0", "p.png"}, OutputForm::Raw, Compression::Zx0, ScreenPart::Image, "p.zx0"},
        {{"--output", "raw", "--compress", "zx0-classic", "p"}, OutputForm::Raw, Compression::Zx0Classic,
         ScreenPart::Image, "p.zx0"},
        {{"--output", "raw", "--compress", "pletter", "p.png"}, OutputForm::Raw, Compression::Pletter,
         ScreenPart::Image, "p.plet5"},
        {{"--output", "raw", "--screen", "4", "--part", "colours", "p.png"}, OutputForm::Raw, Compression::None,
         ScreenPart::Colours, "p.col.bin"},
        {{"--output", "c", "--screen", "2", "--part", "patterns", "--compress", "none", "p.png"}, OutputForm::C,
         Compression::None, ScreenPart::Patterns, "p.pat.c"},
        {{"--output", "asm", "--screen", "10", "--part", "palette", "p.png"}, OutputForm::Asm, Compression::None,
         ScreenPart::Palette, "p.pal.asm"},
        {{"--output", "asm", "--asm-syntax", "sdasz80", "--screen", "2", "--part", "names", "p.png"}, OutputForm::Asm,
         Compression::None, ScreenPart::Names, "p.nam.s"},
        {{"--output", "rom", "/Q8", "p.png"}, OutputForm::Rom, Compression::Zx0, ScreenPart::Image, "p.rom"},
        {{"--output", "rom", "--compress", "pletter", "p.png", "x.bin"}, OutputForm::Rom, Compression::Pletter,
         ScreenPart::Image, "x.bin"},
    };
    for (const Case& test : cases) {
        const Outcome outcome = parse(test.words);
        EXPECT_EQ(outcome.exitText, "") << test.outputName;
        EXPECT_EQ(outcome.settings.output, test.output) << test.outputName;
        // compressionWritten() includes the default of the form: a ROM without --compress is
        // packed with zx0, while the other forms stay unpacked.
        EXPECT_EQ(outcome.settings.compressionWritten(), test.compression) << test.outputName;
        EXPECT_EQ(outcome.settings.part, test.part) << test.outputName;
        EXPECT_EQ(outcome.settings.outputName, test.outputName);
    }
    EXPECT_EQ(parse({"--output", "asm", "--asm-syntax", "sdasz80", "p"}).settings.asmSyntax, AsmSyntax::Sdasz80);
}

TEST(DataOptions, ThatDisagreeEndTheRunWithOneLine)
{
    // Unknown values come first, then good values that do not go together. What counts is that an
    // option was given, not its value: --part image is refused with bsave although the image is
    // the default part. The screen may also come from the quality, so /Q7 with --part palette is
    // refused as SCREEN 8.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--output", "basic", "p"}, "Bad output 'basic': --output is bsave, raw, c, asm or rom."},
        {{"--output", "raw", "--compress", "gzip", "p"},
         "Bad compression 'gzip': --compress is zx0, zx0-classic, pletter or none."},
        {{"--output", "asm", "--asm-syntax", "z80asm", "p"}, "Bad syntax 'z80asm': --asm-syntax is pasmo or sdasz80."},
        {{"--output", "raw", "--part", "sprites", "p"},
         "Bad part 'sprites': --part is image, palette, patterns, names or colours."},
        {{"--compress", "zx0", "p"}, "--compress and --part are taken only with --output raw, c, asm or rom."},
        {{"--output", "bsave", "--part", "image", "p"},
         "--compress and --part are taken only with --output raw, c, asm or rom."},
        {{"--output", "c", "--asm-syntax", "pasmo", "p"}, "--asm-syntax is taken only with --output asm."},
        {{"--output", "rom", "--compress", "none", "p"}, "--output rom holds the whole image, packed with zx0 or pletter."},
        {{"--output", "rom", "--compress", "zx0-classic", "p"},
         "--output rom holds the whole image, packed with zx0 or pletter."},
        {{"--output", "rom", "--screen", "5", "--part", "palette", "p"},
         "--output rom holds the whole image, packed with zx0 or pletter."},
        {{"--output", "raw", "/Q7", "--part", "palette", "p"}, "--part palette is not a part of SCREEN 8."},
        {{"--output", "raw", "--screen", "12", "--part", "palette", "p"}, "--part palette is not a part of SCREEN 12."},
        {{"--output", "c", "--screen", "5", "--part", "names", "p"}, "--part names is not a part of SCREEN 5."},
    };
    for (const auto& [words, message] : cases) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, message);
        EXPECT_EQ(outcome.exitStatus, 1) << message;
    }
}

TEST(Lines, Of424WriteTwoPagesOfTheScreensThatHaveThem)
{
    // SCREEN 8 counts here both by --screen and by /Q7 alone. The last row gives the ordinary 212,
    // which is a valid value too but must not switch to two pages.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"--screen", "5", "--lines", "424", "p.png"}, {"--lines=424", "--screen", "7", "p.png"},
             {"/Q7", "--lines", "424", "p.png"}, {"--screen", "8", "--lines", "212", "p.png"}}) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitStatus, 0) << outcome.exitText;
        // Index 3 is the fourth word, which is "212" only in the last row; in the others it is
        // "424" or the file name, so they expect true. A new row needs at least four words, and
        // 212 in that place if it is not interlaced.
        EXPECT_EQ(outcome.settings.interlaced, words[3] != "212");
    }
    // "--lines p" takes the file name as its value and so reports bad lines, not a missing value
    // or picture. The rest have a valid 424 that clashes with the screen, also when /Q8 implies
    // SCREEN 12, with an output form other than BSAVE, or with one of three picture options that
    // share a message.
    const std::pair<std::vector<std::string>, std::string> refused[] = {
        {{"--lines", "400", "p"}, "Bad lines '400': --lines is 212 or 424."},
        {{"--lines", "p"}, "Bad lines 'p': --lines is 212 or 424."},
        {{"--lines", "424", "--screen", "12", "p"}, "--lines 424 is taken only by SCREEN 5, 6, 7 and 8."},
        {{"--lines", "424", "/Q8", "p"}, "--lines 424 is taken only by SCREEN 5, 6, 7 and 8."},
        {{"--lines", "424", "--screen", "2", "p"}, "--lines 424 is taken only by SCREEN 5, 6, 7 and 8."},
        {{"--lines", "424", "--screen", "5", "--output", "raw", "p"}, "--lines 424 writes BSAVE files only."},
        {{"--lines", "424", "--screen", "5", "--transparent", "alpha", "p"},
         "--lines 424 is taken without --transparent, --position center and --frames."},
        {{"--lines", "424", "--screen", "7", "--position", "center", "p"},
         "--lines 424 is taken without --transparent, --position center and --frames."},
        {{"--lines", "424", "/Q7", "--frames", "p"}, "--lines 424 is taken without --transparent, --position center and --frames."},
    };
    for (const auto& [words, message] : refused) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, message);
        EXPECT_EQ(outcome.exitStatus, 1) << message;
    }
}

TEST(FileNames, TheExtensionOfAnyLengthIsReplacedOrOneIsAdded)
{
    // Only the last dot of the last path component counts: A.B.C loses just ".C", and the dot in
    // "dir.v2" is left alone. A trailing dot is an empty extension and is replaced, so PIC. and
    // PIC give the same name.
    const std::pair<std::string, std::string> cases[] = {
        {"photo.jpeg", "photo.SC8"},
        {"scan.tiff", "scan.SC8"},
        {"a.b", "a.SC8"},
        {"PIC", "PIC.SC8"},
        {"PIC.", "PIC.SC8"},
        {"A.B.C", "A.B.SC8"},
        {"dir.v2/pic.bmp", "dir.v2/pic.SC8"},
        {"dir.v2/pic", "dir.v2/pic.SC8"},
        {"../up/pic", "../up/pic.SC8"},
        {".BMP", ".BMP.SC8"},  // a leading dot is a hidden file's, not an extension
        {"dir/.hidden", "dir/.hidden.SC8"},
        {"dir/.hidden.png", "dir/.hidden.SC8"},
        {"-Q2", "-Q2.SC8"},
    };
    for (const auto& [input, output] : cases) {
        const Outcome outcome = parse({input});
        EXPECT_EQ(outcome.exitText, "") << input;
        EXPECT_EQ(outcome.settings.outputName, output) << input;
    }
}

TEST(FileNames, ThatNameNoFileGiveNoOutputName)
{
    // Empty, "." or "..", or ending in a slash: none has a last component from which a name could
    // be made, so the run ends instead of writing to something like "dir/.SC8".
    for (const std::string name : {"", ".", "..", "dir/", "dir/..", "/tmp/."}) {
        const Outcome outcome = parse({name});
        EXPECT_EQ(outcome.exitText, "Bad filename.") << name;
        EXPECT_EQ(outcome.exitStatus, 1) << name;
    }
    // Given an output name, any input name is left for the opening of the file to judge.
    const Outcome named = parse({"", "OUT.SC8"});
    EXPECT_EQ(named.exitText, "");
    EXPECT_EQ(named.settings.outputName, "OUT.SC8");
}

TEST(FileNames, MoreThanTwoAreRefused)
{
    // Options and the first "--" are not counted as names. In the last row /c.png stands behind
    // "--" and therefore counts as the third name, though it begins with a slash.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"a.png", "b.png", "c.png"}, {"/M3", "a.png", "b.png", "c.png", "d.png"},
          {"a.png", "--", "b.png", "/c.png"}}) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, "Too many file names.");
        EXPECT_EQ(outcome.exitStatus, 1);
    }
}

// A slash word is a file name when it is longer than an option and names an existing file or
// lies, at any depth, under an existing directory other than the root.
TEST(AbsoluteFileName, IsAnExistingFileOrOneInAnExistingDirectoryOtherThanTheRoot)
{
    // The answer depends on the disk, so real entries are made here. The byte in pic.png is no
    // picture; the file only has to exist.
    TemporaryDirectory directory;
    const std::string base = directory.path().string();
    directory.write("pic.png", {1});
    std::filesystem::create_directory(directory.path() / "sub.d");
    // The link's target does not exist, so a check that follows links would not find it by itself;
    // the word must be taken as a name all the same.
    std::filesystem::create_symlink("missing-target", directory.path() / "dangling");
    // The absolute paths assume a machine that has /tmp and has no /no-such-directory, /Q10, /M2
    // or the like in its root. A missing directory does not matter if some directory above it
    // exists: /tmp/missing/x.SC8 is a name because of /tmp. Extra slashes and "/./" do not turn
    // the root into a directory that counts.
    const std::pair<std::string, bool> cases[] = {
        {base + "/pic.png", true},
        {base + "/new.SC8", true},           // not there yet, in a directory that is
        {base + "/sub.d", true},             // a directory is a name too; opening it then fails
        {base + "/sub.d/x", true},
        {base + "/dangling", true},
        {base + "//pic.png", true},
        {base + "/missing/x.png", true},     // under an existing directory: opening it then fails
        {base + "/missing/deeper/x.png", true},
        {base + "/pic.png/x", true},         // "directory" that is a file: likewise
        {"/tmp/missing/x.SC8", true},
        {"/no-such-directory/x.png", false},  // under the root alone
        {"/no-such-directory/deeper/x.png", false},
        {"/tmp", true},
        {"//tmp", true},
        {"/Q10", false},                    // only the root holds it: an option
        {"/./Q10", false},
        {"//Q10", false},
        // Every example of a bad option stays one.
        {"/", false},
        {"//", false},
        {"/Q", false},
        {"/Q0", false},
        {"/QA", false},
        {"/Z0", false},
        {"/M2/Q3", false},
        {"/M2/Q3/Q1", false},
    };
    for (const auto& [argument, isName] : cases) {
        EXPECT_EQ(isAbsoluteFileName(argument), isName) << argument;
    }
}

TEST(FileNames, AnAbsolutePathNeedsNoEndOfOptions)
{
    TemporaryDirectory directory;
    const std::string input = (directory.path() / "pic.png").string();
    const std::string output = (directory.path() / "out.scr").string();
    // Only the input is created. out.scr is still accepted as a name, since the directory it lies
    // in exists.
    directory.write("pic.png", {1});

    // The option stands before the path and is still read as one, and the derived name keeps the
    // whole directory in front of pic.SCC.
    const Outcome derived = parse({"/Q4", input});
    EXPECT_EQ(derived.exitText, "");
    EXPECT_EQ(derived.settings.inputName, input);
    EXPECT_EQ(derived.settings.outputName, (directory.path() / "pic.SCC").string());

    // /M2 behind two absolute paths remains an option, so the words are told apart one by one and
    // not by their place.
    const Outcome named = parse({input, output, "/M2"});
    EXPECT_EQ(named.exitText, "");
    EXPECT_EQ(named.settings.outputName, output);
    EXPECT_EQ(named.settings.mode, 2);
}

TEST(FileNames, OfAnyLengthWork)
{
    // 3000 characters are more than common file systems allow for one name, but parsing opens no
    // file, so the name must come through without being cut.
    const std::string stem(3000, 'p');
    const Settings settings = parse({stem + ".bmp"}).settings;
    EXPECT_EQ(settings.outputName, stem + ".SC8");
}

}  // namespace

TEST(PictureOptions, FrameTheWindowThePositionAndTheTransparentPixels)
{
    // Four picture options at once, in both spellings. The crop has a top of 0, which is valid;
    // only the width and height must be above zero.
    const Outcome framed = parse({"--crop", "3,0,40,17", "--position=center", "--screen", "5", "--transparent", "alpha", "PIC"});
    // Stops the test if the line was refused, since the settings would then be mere defaults and
    // the checks below would mislead.
    ASSERT_EQ(framed.exitText, "");
    EXPECT_TRUE(framed.settings.crop == (CropWindow{3, 0, 40, 17}));
    EXPECT_EQ(framed.settings.position, Position::Center);
    // An assertion, because the next line reaches into the optional. With "alpha" the setting is
    // present but its key is empty; a colour fills the key.
    ASSERT_TRUE(framed.settings.transparent);
    EXPECT_FALSE(framed.settings.transparent->key);
    for (const char* screen : {"6", "7"}) {
        EXPECT_EQ(parse({"--screen", screen, "--transparent", "alpha", "PIC"}).exitText, "") << screen;
    }
    // Hex digits are taken in either case: ff, 00 and A0 become 255, 0 and 160.
    const Outcome keyed = parse({"--screen", "2", "--transparent=#ff00A0", "PIC"});
    ASSERT_TRUE(keyed.settings.transparent && keyed.settings.transparent->key);
    EXPECT_TRUE(*keyed.settings.transparent->key == (Colour{255, 0, 160}));
    const Outcome frames = parse({"--frames", "--screen", "5", "ANIM.GIF"});
    EXPECT_TRUE(frames.settings.frames);
    EXPECT_EQ(frames.settings.outputName, "ANIM.SC5");
    // --frames is a bare switch. With a value attached, the whole word is unknown.
    EXPECT_EQ(parse({"--frames=yes", "ANIM.GIF"}).exitText, "Unknown option '--frames=yes'.");
    // Without these options all of them are off: no window, no transparency, no frames, and the
    // picture at the left.
    const Outcome plain = parse({"PIC"});
    EXPECT_FALSE(plain.settings.frames);
    EXPECT_FALSE(plain.settings.crop);
    EXPECT_EQ(plain.settings.position, Position::Left);
    EXPECT_FALSE(plain.settings.transparent);
}

TEST(PictureOptions, BadOnesEndTheRunWithOneLine)
{
    const std::string crop = ": --crop is X,Y,W,H: the window's left, top, width and height in pixels.";
    const std::string key = ": --transparent is alpha or a colour #RRGGBB.";
    const std::string screens = "--transparent is taken only with --screen 2, 4, 5, 6, 7, 10 or 11.";
    const std::string frames = "--frames is taken without --batch and --palette-out.";
    // A crop needs exactly four plain numbers, without signs, spaces or a trailing comma.
    // 4294967296 is 2^32 and would become a valid left edge of 0 if cut to 32 bits. A colour needs
    // "#" and six hex digits; "#+12345" has the right length but holds a sign. Without --screen
    // the default is SCREEN 8, so --transparent alone is refused for its screen.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--crop", "1,2,3", "PIC"}, "Bad crop '1,2,3'" + crop},
        {{"--crop", "1,2,3,4,5", "PIC"}, "Bad crop '1,2,3,4,5'" + crop},
        {{"--crop", "1,2,0,4", "PIC"}, "Bad crop '1,2,0,4'" + crop},
        {{"--crop", "1,2,3,0", "PIC"}, "Bad crop '1,2,3,0'" + crop},
        {{"--crop", "-1,2,3,4", "PIC"}, "Bad crop '-1,2,3,4'" + crop},
        {{"--crop", "1, 2,3,4", "PIC"}, "Bad crop '1, 2,3,4'" + crop},
        {{"--crop", "1,2,3,4,", "PIC"}, "Bad crop '1,2,3,4,'" + crop},
        {{"--crop=,,,", "PIC"}, "Bad crop ',,,'" + crop},
        {{"--crop", "4294967296,0,1,1", "PIC"}, "Bad crop '4294967296,0,1,1'" + crop},
        {{"PIC", "--crop"}, "Option '--crop' needs a value."},
        {{"--position", "right", "PIC"}, "Bad position 'right': --position is left or center."},
        {{"--position=Center", "PIC"}, "Bad position 'Center': --position is left or center."},
        {{"--screen", "5", "--transparent", "#12345", "PIC"}, "Bad transparent '#12345'" + key},
        {{"--screen", "5", "--transparent", "#1234567", "PIC"}, "Bad transparent '#1234567'" + key},
        {{"--screen", "5", "--transparent", "12345678", "PIC"}, "Bad transparent '12345678'" + key},
        {{"--screen", "5", "--transparent", "#12345g", "PIC"}, "Bad transparent '#12345g'" + key},
        {{"--screen", "5", "--transparent", "#+12345", "PIC"}, "Bad transparent '#+12345'" + key},
        {{"--screen", "5", "--transparent", "Alpha", "PIC"}, "Bad transparent 'Alpha'" + key},
        {{"--transparent", "alpha", "PIC"}, screens},
        {{"--screen", "8", "--transparent", "alpha", "PIC"}, screens},
        {{"--screen", "12", "--transparent", "#000000", "PIC"}, screens},
        {{"--frames", "--batch", "ANIM.GIF", "OTHER.GIF"}, frames},
        {{"--frames", "--screen", "5", "--palette-out", "ANIM.PAL", "ANIM.GIF"}, frames},
    };
    for (const auto& [words, message] : cases) {
        const Outcome outcome = parse(words);
        EXPECT_EQ(outcome.exitText, message);
        EXPECT_EQ(outcome.exitStatus, 1) << message;
    }
}
