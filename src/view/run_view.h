// The whole previewer: command line, screen file, decoding, enlarging, PNG. Nothing is written
// unless every step before the write has succeeded.
#pragma once

#include "view/rgb_picture.h"
#include "view/view_options.h"

#include <cstdint>
#include <ostream>
#include <span>

namespace kavrilo {

// The picture that the PNG of a screen file holds: the file's bytes read under the options' input
// name, decoded for its mode and machine and enlarged as the options say. Fails as the program
// does for a file that is not a screen file.
RgbPicture shownScreen(std::span<const std::uint8_t> file, const ViewOptions& options);

// The picture of an interlaced pair (options.pageNames): both files' lines woven
// (view/woven_pages.h), enlarged as the options say.
RgbPicture shownPages(std::span<const std::uint8_t> firstFile, std::span<const std::uint8_t> secondFile,
                      const ViewOptions& options);

// Returns the exit status: 0 on success, 1 after an error, whose one line goes to errors.
int runKavriloView(int argc, const char* const* argv, std::ostream& output, std::ostream& errors);

}  // namespace kavrilo
