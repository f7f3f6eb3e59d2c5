// A batch: every picture of the command line converted as it would be alone, several at a time
// on the usable cores, each with its share of them (at least one thread), which leaves every file
// as it is alone. A picture that fails prints its line after its name and the others go on; the
// last line counts the pictures converted and those that failed. /D1's progress is not shown,
// since the pictures' lines would run into each other.
//
// With --shared-palette every picture is read first, their colours set one below another as one
// picture (the narrower ones repeated across to the widest, every k-th line where they would
// exceed the 65535 lines of a picture), and the palette is chosen for them as for one picture
// (encode/screen/encode_screen.h: chosenPalette); each is then converted with it imposed, as
// --palette would impose it. --palette-out writes that palette, or the one of --palette, once,
// before any picture is written; its refusal comes before any too.
#pragma once

#include "app/command_line.h"
#include "app/settings.h"

#include <vector>

namespace kavrilo {

// The exit status: 0 when every picture was converted.
int runBatch(const Settings& settings, const std::vector<BatchPicture>& pictures);

}  // namespace kavrilo
