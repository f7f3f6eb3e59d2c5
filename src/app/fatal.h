// The single way out of a run before its end: the line to print and the exit status travel
// up to main as one exception, so every open file is closed by its owner on the way.
#pragma once

#include "app/messages.h"

#include <stdexcept>
#include <string>
#include <string_view>

inline constexpr int EXIT_STATUS_FAILURE = 1;

class ProgramExit : public std::runtime_error {
public:
    ProgramExit(std::string text, int status) : std::runtime_error(std::move(text)), status_(status) {}

    // Printed by main followed by a newline.
    std::string_view text() const { return what(); }
    int status() const { return status_; }

private:
    int status_;
};

[[noreturn]] void fatal(Message message);

// "Bad Option '" + the argument + "'." as one line.
[[noreturn]] void fatalBadOption(std::string_view argument);
