// Settings: everything the command line decides for one run.
#pragma once

#include <cstdint>
#include <string>

inline constexpr std::uint16_t LINE_BYTES = 256;
inline constexpr std::uint16_t SCREEN_LINES = 212;

struct Settings {
    std::uint8_t mode = 1;          // /M: 1 one to one, 2 stretched, 3 proportions kept
    std::uint8_t aspectX = 5;       // /X
    std::uint8_t aspectY = 4;       // /Y
    std::uint8_t quality = 1;       // /Q: 1-3 SCREEN 8, 4-6 SCREEN 12
    std::uint8_t showProgress = 0;  // /D: progress text only for 1
    std::string inputName;
    std::string outputName;
};
