// The fixed texts with which the previewer stops, in one table, and the error that carries one
// of them up to main. A line reads "kavrilo-view: SUBJECT: TEXT (DETAIL)", where the subject is
// the file or option concerned and the detail the value found; both may be absent.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

enum class ViewMessage {
    NoInputFile,
    TooManyFileNames,
    UnknownOption,
    MissingValue,
    UnexpectedValue,
    BadMode,
    BadMachine,
    BadScale,
    UnknownExtension,
    Screen12OnMsx2,
    OutputIsInput,
    CannotRead,
    TruncatedHeader,
    NotBsave,
    EndBelowStart,
    StartNotZero,
    ShortBody,
    PngEncodingFailed,
    CannotWrite,
};

std::string_view viewMessageText(ViewMessage message);

class ViewError : public std::runtime_error {
public:
    explicit ViewError(ViewMessage message, std::string_view subject = {}, std::string_view detail = {});

    ViewMessage message() const { return message_; }

private:
    ViewMessage message_;
};
