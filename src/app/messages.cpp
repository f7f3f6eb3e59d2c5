/*
 * Gives the fixed text of each message. The views point to string literals, so they stay valid for
 * the whole run and need no memory.
 */
#include "app/messages.h"

std::string_view messageText(Message message)
{
    switch (message) {
    case Message::BadOptionSlash: return "Bad Option '/'.";
    case Message::BadFilename: return "Bad filename.";
    case Message::FileReadError: return "File read error.";
    case Message::NotBmpFile: return "This is not BMP file.";
    case Message::NotSupportedColorMode: return "Not supported color mode.";
    case Message::TooLargeSizeX: return "Too large sizeX.";
    case Message::TooLargeSizeY: return "Too large sizeY.";
    case Message::SizeXIsZero: return "SizeX is zero.";
    case Message::SizeYIsZero: return "SizeY is zero.";
    case Message::FileWriteError: return "File write error.";
    case Message::OutputIsInput: return "Output file is the input file.";
    case Message::Unreachable: return "???";
    }
    // Reached only by a value outside the enumerators. Leaving out a default lets compilers warn
    // when a new message has no text.
    return "???";
}
