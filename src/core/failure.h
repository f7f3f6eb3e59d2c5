// The single way out of a run before its end: the message, with the file or option it concerns
// and the value found, travels up to main as one exception, so every open file is closed by its
// owner on the way. Each program words the line itself (core/messages.h).
#pragma once

#include "core/messages.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace kavrilo {

inline constexpr int EXIT_STATUS_FAILURE = 1;

class Failure : public std::runtime_error {
public:
    explicit Failure(Message message, std::string_view subject = {}, std::string_view detail = {});

    Message message() const { return message_; }
    const std::string& subject() const { return subject_; }
    const std::string& detail() const { return detail_; }

private:
    Message message_;
    std::string subject_;
    std::string detail_;
};

[[noreturn]] void fail(Message message, std::string_view subject = {}, std::string_view detail = {});

}  // namespace kavrilo
