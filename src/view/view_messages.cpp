/*
 * Maps each message code to its fixed text and joins that text with the subject and detail of one
 * case. The error builds its whole line when it is constructed, so a handler can print it without
 * knowing the parts, and it keeps the code beside it for handlers that need to tell cases apart.
 * The program's name is not part of the line.
 */
#include "view/view_messages.h"

namespace {

// Empty parts are left out together with their punctuation. The subject --scale and the detail 9
// give "--scale: the scale is a whole number from 1 to 8 (9)".
std::string errorLine(ViewMessage message, std::string_view subject, std::string_view detail)
{
    std::string line;
    if (!subject.empty()) {
        line.append(subject).append(": ");
    }
    line.append(viewMessageText(message));
    if (!detail.empty()) {
        line.append(" (").append(detail).append(")");
    }
    return line;
}

}  // namespace

std::string_view viewMessageText(ViewMessage message)
{
    // The views point at string literals, so they stay valid for the whole run. A new enumerator
    // needs its case here, or it falls through to the text at the end.
    switch (message) {
    case ViewMessage::NoInputFile: return "no input file named (try 'kavrilo-view --help')";
    case ViewMessage::TooManyFileNames: return "too many file names: one input and at most one output";
    case ViewMessage::UnknownOption: return "unknown option (try 'kavrilo-view --help')";
    case ViewMessage::MissingValue: return "the option needs a value";
    case ViewMessage::UnexpectedValue: return "the option takes no value";
    case ViewMessage::BadMode: return "the mode is 8 or 12";
    case ViewMessage::BadMachine: return "the machine is msx2 or msx2plus";
    case ViewMessage::BadScale: return "the scale is a whole number from 1 to 8";
    case ViewMessage::UnknownExtension:
        return "cannot tell the screen mode from the extension: name the file .SC8 or .SCC, or give --mode 8 or --mode 12";
    case ViewMessage::Screen12OnMsx2: return "SCREEN 12 exists only on the MSX2+";
    case ViewMessage::OutputIsInput: return "the output file is the input file";
    case ViewMessage::CannotRead: return "cannot read the file (missing, unreadable or not a regular file)";
    case ViewMessage::TruncatedHeader: return "not a BSAVE file: shorter than its 7-byte header";
    case ViewMessage::NotBsave: return "not a BSAVE file: the first byte is not 0xFE";
    case ViewMessage::EndBelowStart: return "broken BSAVE header: the end address lies below the start address";
    case ViewMessage::StartNotZero: return "not a screen file: the start address is not 0";
    case ViewMessage::ShortBody: return "the file is shorter than its header announces";
    case ViewMessage::PngEncodingFailed: return "the PNG could not be encoded";
    case ViewMessage::CannotWrite: return "cannot write the file";
    }
    // Reached only by a value that has no case above.
    return "unknown error";
}

// The base class keeps its own copy of the line, so the subject and detail may be views of strings
// that die after the constructor.
ViewError::ViewError(ViewMessage message, std::string_view subject, std::string_view detail)
    : std::runtime_error(errorLine(message, subject, detail)), message_(message)
{
}
