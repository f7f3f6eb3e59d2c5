// The command line: slash options, the file names, the output-name rule.
//
// Options are a slash, a letter in either case and one digit 1 to 9 (/M /X /Y /Q, and /D for
// the progress text), or a long option: "--screen N" (5, 8, 10, 11, 12) and "--dither none" or
// "--dither diffuse", each also as "--screen=N"; any other word that begins with two dashes is an
// unknown option. Anything else not starting with a slash is a file name, and so is an absolute
// path that isAbsoluteFileName recognises. "--" ends the options, so that any name can be given.
// "--help" (or "-h") and "--version" before it ask for their text. One picture and at most one
// output name.
//
// --batch makes every file name a picture, each written under the name derived from it (in
// --out-dir DIR where given); two pictures that would make one file are refused. --palette FILE,
// --palette-out FILE and --shared-palette are taken only by the screens with a palette (see
// reconcilePalettes).
//
// --screen 8 or 12 must agree with the /Q given; without one, each takes the quality that the
// README recommends for photos, SCREEN 8 /Q7 and SCREEN 12 /Q8 (a run without --screen and /Q
// keeps /Q1). --screen 5, 10 or 11 refuses /Q1 to /Q6.
#pragma once

#include "app/settings.h"

#include <string>
#include <string_view>
#include <vector>

namespace kavrilo {

enum class Action {
    Convert,
    ShowUsage,  // no file named: the usage text, and the run fails
    ShowHelp,
    ShowVersion,
};

// A picture of a batch and the file made of it.
struct BatchPicture {
    std::string inputName;
    std::string outputName;
};

struct Command {
    Action action = Action::Convert;
    Settings settings;
    std::vector<BatchPicture> batch;  // with --batch, every picture named; settings.inputName is unused
    std::string programName;  // as the usage text shows it
    std::string helpName;     // as --help shows it
};

// Fails with the message of the first bad argument.
Command parseCommandLine(int argc, const char* const* argv);

// Whether an argument that begins with a slash is a file name rather than an option: longer than
// an option's three characters, and either naming an existing file or lying, at any depth, under
// an existing directory other than the root. So /home/me/pic.png, /tmp/new.SC8 and
// /tmp/missing/new.SC8 are names (the last one's writing fails), while /Q10, /M2/Q3 and
// /no-such-directory/x.png stay bad options.
bool isAbsoluteFileName(std::string_view argument);

}  // namespace kavrilo
