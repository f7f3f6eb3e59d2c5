// The single way out of a run before its end: the message, with the file or option it concerns
// and the value found, travels up to main as one exception, so every open file is closed by its
// owner on the way. Each program words the line itself (core/messages.h).
#pragma once

#include "core/messages.h"

#include <exception>
#include <new>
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

// Holds back some memory from the start of a run and gives it back when an allocation first
// fails, so that the failure can still be thrown, unwound and worded: when memory is so short
// that libstdc++ could not set aside its own emergency space for exceptions, throwing would
// otherwise end the process. False when not even that much memory is there.
bool holdMemoryForFailures();

// A program's whole run, so that every way out of it is one line and EXIT_STATUS_FAILURE: a
// Failure goes to report as it stands, any other standard exception as unexpectedError with
// the exception's text, and a failed allocation, in the body or in the wording of another
// failure, to reportOutOfMemory, which must not allocate since memory may still be short.
// Otherwise the body's own status.
template <typename Body, typename Report, typename ReportOutOfMemory>
int runToOneLine(const Body& body, const Report& report, const ReportOutOfMemory& reportOutOfMemory,
                 Message unexpectedError)
{
    if (!holdMemoryForFailures()) {
        reportOutOfMemory();
        return EXIT_STATUS_FAILURE;
    }
    try {
        try {
            return body();
        } catch (const Failure& failure) {
            report(failure);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception& error) {
            report(Failure(unexpectedError, {}, error.what()));
        }
    } catch (const std::bad_alloc&) {
        reportOutOfMemory();
    }
    return EXIT_STATUS_FAILURE;
}

}  // namespace kavrilo
