// Every text that either program writes to the console, in one place: the one-line messages
// with which a run stops, the converter's usage text and progress line, the empty-cell notice,
// both programs' help, and both version lines.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kavrilo {

class Failure;

enum class Message {
    // kavrilo: printed as they stand on standard output.
    BadOptionSlash,
    BadOption,  // the argument is its subject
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
    OutputNotScreenFile,
    TooManyFileNames,
    NotEnoughMemory,
    UnknownOption,         // the argument is its subject
    OptionNeedsValue,      // the option is its subject
    BadScreen,             // the value is its subject
    BadDither,             // the value is its subject
    BadMachine,            // the value is its subject
    BadOutput,             // the value is its subject
    BadCompress,           // the value is its subject
    BadAsmSyntax,          // the value is its subject
    BadPart,               // the value is its subject
    BadCompressible,       // the value is its subject
    DataOptionsNotForBsave,
    AsmSyntaxNotForOutput,
    RomPacking,
    PartNotOfScreen,       // the part is its subject, the screen the detail
    OutputNotOurSource,
    OutputNotSameRaw,
    OutputNotOurCartridge,
    MachineNotForScreen,
    CompressibleNotForSearch,
    QualityOfOtherScreen,  // the screen asked for is the subject, the /Q the detail
    QualityNotForScreen,   // likewise
    // Many pictures and palettes: the file's name is the subject where there is one.
    PaletteFileUnreadable,
    PaletteFileNotPalette,
    PaletteOutputNotPalette,
    PaletteNotForScreen,
    PaletteOutNotForScreen,
    BatchOptionsNeedBatch,
    SharedPaletteWithPalette,
    PaletteOutInBatch,
    PaletteOutIsOutput,
    OutDirNotDirectory,
    BatchSameOutput,
    // 424 lines interlaced.
    BadLines,  // the value is its subject
    LinesNotForScreen,
    InterlacedOnlyBsave,
    InterlacedToStream,
    InterlacedWithPictureOptions,
    // Framing, transparency and frames.
    BadCrop,               // the value is its subject
    CropOutsidePicture,
    BadPosition,           // the value is its subject
    BadTransparent,        // the value is its subject
    TransparentNotForScreen,
    FramesNotAnimation,
    FramesNotWithBatch,
    UnexpectedError,  // any other standard exception: its text is the detail
    Unreachable,
    // kavrilo-view: "kavrilo-view: SUBJECT: TEXT (DETAIL)" on standard error.
    ViewNoInputFile,
    ViewTooManyFileNames,
    ViewUnknownOption,
    ViewMissingValue,
    ViewUnexpectedValue,
    ViewBadMode,
    ViewBadMachine,
    ViewBadScale,
    ViewUnknownExtension,
    ViewScreen12OnMsx2,
    ViewYjkPaletteOnMsx2,
    ViewNoPaletteTable,
    ViewNoCharacterTables,
    ViewScreenNotOnMsx1,
    ViewOutputIsInput,
    ViewOutputNotPreview,
    ViewCannotRead,
    ViewTruncatedHeader,
    ViewNotBsave,
    ViewEndBelowStart,
    ViewStartNotZero,
    ViewShortBody,
    ViewPngEncodingFailed,
    ViewCannotWrite,
    ViewNotEnoughMemory,
    ViewUnexpectedError,
    // kavrilo-studio: "kavrilo-studio: SUBJECT: TEXT (DETAIL)" on standard error, as the previewer's;
    // the server's refusals are the body of the answer, with the converter's own lines for a
    // picture (an upload larger than the limit is "Not enough memory.").
    StudioUnknownOption,
    StudioMissingValue,
    StudioBadPort,
    StudioTooManyPictures,
    StudioCannotListen,
    StudioNoToken,
    StudioForeignHost,
    StudioForeignOrigin,
    StudioPictureReplaced,
    StudioWorkStale,
    StudioBadRequest,
    StudioPaletteReplaced,
};

std::string_view messageText(Message message);

// A batch's line for a picture that failed: its name, then the converter's line.
std::string batchFailureLine(std::string_view pictureName, const Failure& failure);

// A batch's last line: how many pictures were converted and how many failed.
std::string batchCountLine(std::size_t converted, std::size_t failed);

// The converter's line for a failure: the message, with the argument inside a bad option's, the
// value or option inside the long options', and the exception's text after an unexpected error.
std::string converterLine(const Failure& failure);

// The previewer's line for a failure, after "kavrilo-view: ": the subject, the text and the detail.
std::string previewerLine(const Failure& failure);

// The converter's banner and usage text, without the newline that ends its last line.
std::string usageText(std::string_view programName);

// "output: K / N line(s)" and a newline, then the cursor back up, so the next one overwrites it.
std::string progressText(int linesDone, int lines);

// Printed for an accumulator cell that received no sample; the cell is then encoded as black.
inline constexpr std::string_view EMPTY_CELL_NOTICE = "Division by 0.\n";

// The converter's --help: everything a user needs to start, with the way to the manual page;
// without the newline that ends its last line, as the usage text.
std::string helpText(std::string_view programName);

// The previewer's --help.
std::string viewHelpText(std::string_view programName);

// The studio's --help.
std::string studioHelpText(std::string_view programName);

// The line that gives the studio's address, with its newline.
std::string studioAddressText(std::string_view address);

// "PROGRAM VERSION", without a newline.
std::string versionText(std::string_view program);

}  // namespace kavrilo
