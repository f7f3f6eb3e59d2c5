// Runs the conversion in memory, through the same entry that the program and the fuzz target
// use, and reads a picture's pixels the way the resampler sees them.
#pragma once

#include "app/settings.h"
#include "resample/accumulator_row.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kavrilo {

struct Converted {
    std::vector<std::uint8_t> file;  // the BSAVE file; empty after a failure
    std::string message;             // the line that ended the run; empty after success
};

Settings conversionSettings(std::uint8_t mode, std::uint8_t quality = 1);

Converted convertToScreenFile(const Settings& settings, const std::vector<std::uint8_t>& picture);

// The line that converting picture in the given mode ends with; empty after success.
std::string messageOf(const std::vector<std::uint8_t>& picture, std::uint8_t mode = 2);

// The colour of every pixel of every row, top row first, as the row source delivers them and
// accumulateRow reads them, or as the runs of a reader that hands them out in runs place them
// (each pixel exactly once).
std::vector<Colour> pictureColours(const std::vector<std::uint8_t>& picture);

}  // namespace kavrilo
