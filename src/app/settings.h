// Settings: everything the command line decides for one run.
#pragma once

#include "resample/scale_plan.h"

#include <cstdint>
#include <string>

namespace kavrilo {

struct Settings {
    std::uint8_t mode = 1;          // /M: 1 one to one, 2 stretched, 3 proportions kept
    std::uint8_t aspectX = 5;       // /X
    std::uint8_t aspectY = 4;       // /Y
    std::uint8_t quality = 1;       // /Q: 1-9, the screen as encode/qualities.h says
    std::uint8_t showProgress = 0;  // /D: progress text only for 1
    std::string inputName;
    std::string outputName;

    Fitting fitting() const { return Fitting{mode, aspectX, aspectY}; }
};

}  // namespace kavrilo
