// The fixed texts with which the program ends, in one table.
#pragma once

#include <string_view>

enum class Message {
    BadOptionSlash,
    BadFilename,
    FileReadError,
    NotBmpFile,
    NotSupportedColorMode,
    TooLargeSizeX,
    TooLargeSizeY,
    SizeXIsZero,
    SizeYIsZero,
    FileWriteError,
    OutputIsInput,
    Unreachable,
};

std::string_view messageText(Message message);
