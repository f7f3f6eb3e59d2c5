/*
 * Holds the wording of the programs: a fixed text for each message, the functions that complete it
 * into a line, and the usage, help, progress and version texts. A Failure carries a message with a
 * subject and a detail; converterLine and previewerLine look its text up through messageText and
 * put the two values around it, each in its own style. Nothing is printed here and no state is
 * kept: the functions return their text and leave the output to the caller.
 */
#include "core/messages.h"

#include "core/failure.h"

#ifndef KAVRILO_VERSION
#error "KAVRILO_VERSION must be defined by the build"
#endif

namespace kavrilo {

// The view points at a string literal, so it stays valid for the whole run and getting it
// allocates nothing. That matters for the out-of-memory texts, which may be needed when a
// std::string can no longer be built. Failure also hands this text to std::runtime_error, so
// what() gives the bare text without subject or detail.
std::string_view messageText(Message message)
{
    // There is no default on purpose of checking: a compiler that warns about unhandled
    // enumerators can then point at a new message that has no text yet.
    switch (message) {
    // The slash is part of this text, so it is a whole line by itself. BadOption below is the
    // start of a line and needs the option that converterLine adds.
    case Message::BadOptionSlash: return "Bad Option '/'.";
    case Message::BadOption: return "Bad Option";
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
    case Message::OutputNotScreenFile: return "Output file exists and is not a screen file.";
    case Message::TooManyFileNames: return "Too many file names.";
    case Message::NotEnoughMemory: return "Not enough memory.";
    case Message::UnknownOption: return "Unknown option";
    case Message::OptionNeedsValue: return "needs a value.";
    // The texts that begin with an option's name and list its values follow the rejected value in
    // converterLine. The help texts below state the same values again, so a new screen, dither or
    // output has to be added in both places.
    case Message::BadScreen: return "--screen is 2, 4, 5, 6, 7, 8, 10, 11 or 12.";
    case Message::BadDither: return "--dither is diffuse, none or search.";
    case Message::BadMachine: return "--machine is msx1 or msx2.";
    case Message::BadOutput: return "--output is bsave, raw, c, asm or rom.";
    case Message::BadCompress: return "--compress is zx0, zx0-classic, pletter or none.";
    case Message::BadAsmSyntax: return "--asm-syntax is pasmo or sdasz80.";
    case Message::BadPart: return "--part is image, palette, patterns, names or colours.";
    case Message::DataOptionsNotForBsave: return "--compress and --part are taken only with --output raw, c, asm or rom.";
    case Message::AsmSyntaxNotForOutput: return "--asm-syntax is taken only with --output asm.";
    case Message::RomPacking: return "--output rom holds the whole image, packed with zx0 or pletter.";
    // The middle of a sentence, with the part before it and the screen after it; converterLine
    // adds the final full stop.
    case Message::PartNotOfScreen: return "is not a part of";
    case Message::OutputNotOurSource: return "Output file exists and is not a source file of kavrilo.";
    case Message::OutputNotSameRaw: return "Output file exists and is not a raw output of the same screen.";
    case Message::OutputNotOurCartridge: return "Output file exists and is not a cartridge of kavrilo.";
    case Message::MachineNotForScreen: return "--machine is taken only with --screen 2.";
    case Message::BadCompressible: return "--compressible is a whole number from 0 to 100.";
    case Message::CompressibleNotForSearch: return "--compressible is taken only with the search dither of /Q7 and SCREEN 5, 6 and 7.";
    // This text and the next begin with their own punctuation because converterLine joins them to
    // the word before without a space.
    case Message::QualityOfOtherScreen: return ": it is a quality of the other screen.";
    case Message::QualityNotForScreen: return ", whose encoder is its own: only /Q7 to /Q9 are taken, and change nothing.";
    case Message::PaletteFileUnreadable: return "cannot be read.";
    // A predicate without its subject: converterLine puts the quoted file name in front. The two
    // literals join into one text, so the space at the end of the first is what separates the
    // words.
    case Message::PaletteFileNotPalette:
        return "is not a palette: up to 16 lines of R G B, each 0 to 7 or 0 to 255, a screen file with a palette, "
               "or an indexed PNG of at most 16 colours.";
    case Message::PaletteOutputNotPalette: return "exists and is not a palette text.";
    case Message::PaletteNotForScreen: return "--palette and --shared-palette are taken only with --screen 4, 5, 7, 10 or 11.";
    case Message::PaletteOutNotForScreen: return "--palette-out is taken only with --screen 2, 4, 5, 6, 7, 10 or 11.";
    case Message::BatchOptionsNeedBatch: return "--out-dir and --shared-palette are taken only with --batch.";
    case Message::SharedPaletteWithPalette: return "--shared-palette chooses the palette that --palette imposes: give one.";
    case Message::PaletteOutInBatch: return "--palette-out in a batch is taken only with --shared-palette or --palette.";
    case Message::PaletteOutIsOutput: return "--palette-out names a screen file of the run.";
    case Message::OutDirNotDirectory: return "is not a directory.";
    case Message::BatchSameOutput: return "would be written for two pictures.";
    case Message::BadLines: return "--lines is 212 or 424.";
    case Message::LinesNotForScreen: return "--lines 424 is taken only by SCREEN 5, 6, 7 and 8.";
    case Message::InterlacedOnlyBsave: return "--lines 424 writes BSAVE files only.";
    case Message::InterlacedToStream: return "--lines 424 writes two files, which a stream cannot take.";
    case Message::InterlacedWithPictureOptions: return "--lines 424 is taken without --transparent, --position center and --frames.";
    case Message::BadCrop: return "--crop is X,Y,W,H: the window's left, top, width and height in pixels.";
    case Message::CropOutsidePicture: return "The --crop window does not lie inside the picture.";
    case Message::BadPosition: return "--position is left or center.";
    case Message::BadTransparent: return "--transparent is alpha or a colour #RRGGBB.";
    case Message::TransparentNotForScreen: return "--transparent is taken only with --screen 2, 4, 5, 6, 7, 10 or 11.";
    case Message::FramesNotAnimation: return "--frames takes a GIF or WebP picture.";
    case Message::FramesNotWithBatch: return "--frames is taken without --batch and --palette-out.";
    case Message::UnexpectedError: return "Unexpected error";
    case Message::Unreachable: return "???";
    // The previewer's texts have no final full stop, since previewerLine may still add a detail in
    // brackets after them. They mostly begin in lower case because a file or option name and a
    // colon can come before.
    case Message::ViewNoInputFile: return "no input file named (try 'kavrilo-view --help')";
    case Message::ViewTooManyFileNames: return "too many file names: one input and at most one output";
    case Message::ViewUnknownOption: return "unknown option (try 'kavrilo-view --help')";
    case Message::ViewMissingValue: return "the option needs a value";
    case Message::ViewUnexpectedValue: return "the option takes no value";
    case Message::ViewBadMode: return "the mode is 2, 4, 5, 6, 7, 8, 10, 11 or 12";
    case Message::ViewBadMachine: return "the machine is msx1, msx2 or msx2plus";
    case Message::ViewBadScale: return "the scale is a whole number from 1 to 8";
    // The extensions and modes named here are also listed in viewHelpText and have to change
    // together with it.
    case Message::ViewUnknownExtension:
        return "cannot tell the screen mode from the extension: name the file .SC2, .SC4 to .SC8, .SCA, .SCB or "
               ".SCC, or give --mode 2, 4, 5, 6, 7, 8, 10, 11 or 12";
    case Message::ViewScreen12OnMsx2: return "SCREEN 12 exists only on the MSX2+";
    case Message::ViewYjkPaletteOnMsx2: return "SCREEN 10 and 11 exist only on the MSX2+";
    case Message::ViewNoPaletteTable: return "the file ends before its palette table";
    case Message::ViewNoCharacterTables: return "the file ends before the end of its colour table";
    case Message::ViewScreenNotOnMsx1: return "only SCREEN 2 exists on the MSX";
    case Message::ViewOutputIsInput: return "the output file is the input file";
    case Message::ViewOutputNotPreview: return "the file exists and is not a preview of kavrilo-view, so it is not replaced";
    case Message::ViewCannotRead: return "cannot read the file (missing, unreadable or not a regular file)";
    case Message::ViewTruncatedHeader: return "not a BSAVE file: shorter than its 7-byte header";
    case Message::ViewNotBsave: return "not a BSAVE file: the first byte is not 0xFE";
    case Message::ViewEndBelowStart: return "broken BSAVE header: the end address lies below the start address";
    case Message::ViewStartNotZero: return "not a screen file: the start address is not 0";
    case Message::ViewShortBody: return "the file is shorter than its header announces";
    case Message::ViewPngEncodingFailed: return "the PNG could not be encoded";
    case Message::ViewCannotWrite: return "cannot write the file";
    case Message::ViewNotEnoughMemory: return "not enough memory";
    case Message::ViewUnexpectedError: return "unexpected error";
    // The first five studio texts are worded like the previewer's, in lower case and without a
    // full stop, so that a name can come before them.
    case Message::StudioUnknownOption: return "unknown option (try 'kavrilo-studio --help')";
    case Message::StudioMissingValue: return "the option needs a value";
    case Message::StudioBadPort: return "the port is a whole number from 1 to 65535";
    case Message::StudioTooManyPictures: return "one picture at most";
    case Message::StudioCannotListen: return "cannot listen on 127.0.0.1";
    // From here on the studio texts are whole sentences with their full stop and need no subject
    // or detail to be understood.
    case Message::StudioNoToken: return "Refused: the address lacks the studio's token.";
    case Message::StudioForeignHost: return "Refused: the Host header names another server.";
    case Message::StudioForeignOrigin: return "Refused: the request comes from another site.";
    case Message::StudioPictureReplaced: return "Another picture has been opened since.";
    case Message::StudioWorkStale: return "Dropped: a later change made this work stale.";
    case Message::StudioBadRequest: return "Refused: not a request of the studio's page.";
    case Message::StudioPaletteReplaced: return "Another palette has been opened since.";
    }
    // Reached when the value is none of the enumerators, as after a cast from a number. Without
    // this return, running off the end of the function would be undefined behaviour.
    return "???";
}

// Completes a text into the converter's one line. What the subject and the detail mean depends on
// the message, so whoever calls fail must fill the ones that the message's case uses: a missing
// one is not noticed and leaves empty quotes, as in Bad screen '': and so on. The line has no
// newline at its end.
std::string converterLine(const Failure& failure)
{
    switch (failure.message()) {
    // Both texts lack a full stop because the quoted option still follows, as in Unknown option
    // '--foo'.
    case Message::BadOption:
    case Message::UnknownOption: return std::string(messageText(failure.message())) + " '" + failure.subject() + "'.";
    // Here the option stands inside the sentence: Option '--crop' needs a value.
    case Message::OptionNeedsValue: return "Option '" + failure.subject() + "' " + std::string(messageText(failure.message()));
    // The rejected word comes first and the allowed values after it: the subject 3 gives Bad
    // screen '3': --screen is 2, 4, 5 and so on. The cases below that begin with Bad follow the
    // same pattern, each with its own noun.
    case Message::BadScreen: return "Bad screen '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadDither: return "Bad dither '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadMachine: return "Bad machine '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadOutput: return "Bad output '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadCompress:
        return "Bad compression '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadAsmSyntax: return "Bad syntax '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadPart: return "Bad part '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadCompressible:
        return "Bad strength '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadLines: return "Bad lines '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    // The subject is the part and the detail the screen's number: palette and 8 give --part
    // palette is not a part of SCREEN 8.
    case Message::PartNotOfScreen:
        return "--part " + failure.subject() + " " + std::string(messageText(failure.message())) + " SCREEN " +
               failure.detail() + ".";
    // The order is turned round here, the detail before the subject. With /Q4 as the detail and
    // --screen 8 as the subject the line reads: /Q4 is refused with --screen 8: it is a quality of
    // the other screen. Swapping the two arguments of fail would still compile and name the wrong
    // option as refused.
    case Message::QualityOfOtherScreen:
    case Message::QualityNotForScreen:
        return failure.detail() + " is refused with " + failure.subject() + std::string(messageText(failure.message()));
    // The text tells what is wrong with the file, so the noun in front has to fit it: palette file
    // here, palette output file, output directory and output file in the cases that follow.
    case Message::PaletteFileUnreadable:
    case Message::PaletteFileNotPalette: return "Palette file '" + failure.subject() + "' " + std::string(messageText(failure.message()));
    case Message::PaletteOutputNotPalette:
        return "Palette output file '" + failure.subject() + "' " + std::string(messageText(failure.message()));
    case Message::OutDirNotDirectory: return "Output directory '" + failure.subject() + "' " + std::string(messageText(failure.message()));
    case Message::BatchSameOutput: return "Output file '" + failure.subject() + "' " + std::string(messageText(failure.message()));
    case Message::BadCrop: return "Bad crop '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadPosition:
        return "Bad position '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    case Message::BadTransparent:
        return "Bad transparent '" + failure.subject() + "': " + std::string(messageText(failure.message()));
    // runToOneLine puts the text of a foreign exception into the detail and leaves the subject
    // empty, so the detail is what gets shown. The words are written out here and not taken from
    // messageText; a change there does not reach this line.
    case Message::UnexpectedError: return "Unexpected error (" + failure.detail() + ").";
    // The remaining texts are whole sentences, and a subject or detail given with them is dropped
    // without notice. A new message whose text is a fragment, or whose subject should be seen,
    // therefore needs a case of its own above.
    default: return std::string(messageText(failure.message()));
    }
}

// Puts the picture's name before the line that a single run would give, so that failures can be
// told apart: a.png: File read error. A line that already quotes a file, such as the one for
// BatchSameOutput, then names both the picture and the output.
std::string batchFailureLine(std::string_view pictureName, const Failure& failure)
{
    return std::string(pictureName) + ": " + converterLine(failure);
}

// The words do not change with the number, so 1 and 0 need no special case: 3 converted, 0 failed.
std::string batchCountLine(std::size_t converted, std::size_t failed)
{
    return std::to_string(converted) + " converted, " + std::to_string(failed) + " failed.";
}

// Builds the previewer's line by one pattern for all messages: the subject and a colon, the text,
// the detail in brackets. Empty parts vanish together with their punctuation. The subject --scale
// with ViewMissingValue gives --scale: the option needs a value. A new message needs no case here,
// provided its text reads well after a colon.
std::string previewerLine(const Failure& failure)
{
    std::string line;
    if (!failure.subject().empty()) {
        line.append(failure.subject()).append(": ");
    }
    line.append(messageText(failure.message()));
    // Tested apart from the subject, so a detail also shows when no file or option is named.
    if (!failure.detail().empty()) {
        line.append(" (").append(failure.detail()).append(")");
    }
    return line;
}

// The short text for the slash options /M1 to /M3, /X, /Y and /Q1 to /Q6; the later options are
// described in helpText. It ends without a newline, so the caller has to end the last line.
std::string usageText(std::string_view programName)
{
    std::string text;
    // The title is fixed: neither programName nor KAVRILO_VERSION changes it. The program's name
    // goes into the second line alone.
    text += "BMP -> SC8 (bsave format) converter \"KAVRILO.EXE ver. 2.12\"\n";
    text += "usage : " + std::string(programName) + "  [/Mn]  [/Xn]  [/Yn]  [/Qn]  filename.bmp  [filename.sc8]\n";
    text += "    option:\n";
    text += "       /M1 : Mode1 ( 1dot to 1dot )\n";
    text += "       /M2 : Mode2 ( full of BMP data to full screen of SC8 )\n";
    text += "       /M3 : Mode3 ( full of BMP data to SC8 , including aspect ratio )\n";
    text += "       /Xn , /Yn : aspect ratio ( ignore when mode1,mode2  )   1 <= n <= 9\n";
    text += "       /Q1 : Quality mode #1. SC8 256 colors\n";
    text += "       /Q2 : Quality mode #2. SC8 pseudo 1575 colors\n";
    text += "       /Q3 : Quality mode #3. SC8 error diffusion\n";
    text += "       /Q4 : Quality mode #4. SC12 simple conversion\n";
    text += "       /Q5 : Quality mode #5. SC12 intensity adjustment\n";
    text += "       /Q6 : Quality mode #6. SC12 intensity adjustment (another)\n";
    text += "             default is  /M1 , /X5 , /Y4 , /Q1.";
    return text;
}

// Makes a counter that is redrawn in place. The newline ends the line and the escape sequence then
// moves the cursor up one line, back onto the text just written, so that the next call overwrites
// it.
std::string progressText(int linesDone, int lines)
{
    // Nothing is erased, so a new text has to be at least as long as the one it covers. That holds
    // while linesDone grows and lines stays the same, as from 9 / 212 to 10 / 212. Whatever is
    // printed after the last call also starts on this line.
    return "output: " + std::to_string(linesDone) + " / " + std::to_string(lines) + " line(s)\n\x1b[1A";
}

// The full help of the converter as one string, to be kept in step with the code by hand. Its
// ranges and value lists repeat those of messageText: N from 0 to 100 stands here and in
// BadCompressible, 212 and 424 here and in BadLines. Like usageText, and unlike the help of the
// other two programs, it ends without a newline.
std::string helpText(std::string_view programName)
{
    // The name is copied into a std::string because a string_view cannot be joined to a literal
    // with +.
    const std::string name(programName);
    // Literals that stand next to each other are joined by the compiler before any + is applied; a
    // + is needed just around name. The first + already makes a std::string, to which the rest is
    // appended. Joining two bare literals with + would not compile, so a name that is taken out
    // must take its plus signs along. In the examples the name comes first on the line, so the
    // descriptions beside the commands stay in one column for a name of any length.
    return "Usage: " + name + " [OPTION]... PICTURE [OUTPUT]\n"
           "   or: " + name + " --batch [OPTION]... PICTURE...\n"
           "Converts PICTURE (BMP, PNG, JPEG, GIF or WebP, told by its first bytes) into\n"
           "a screen file for the MSX, MSX2 or MSX2+ in the MSX-BASIC BSAVE format.\n"
           "A slash option is a slash, a letter in either case and one digit.\n"
           "\n"
           "Fitting the picture to the 256 x 212 screen (256 x 192 in SCREEN 2 and 4):\n"
           "  /M1         one picture pixel to one screen pixel, the top-left part\n"
           "              (default)\n"
           "  /M2         the whole picture stretched over the whole screen\n"
           "  /M3         the whole picture, its proportions kept by the ratio /X : /Y\n"
           "  /Xn, /Yn    the aspect ratio for /M3, n from 1 to 9 (default /X5 /Y4)\n"
           "Colours:\n"
           "  /Q1         SCREEN 8, 256 colours, each cut to its top bits (default)\n"
           "  /Q2         SCREEN 8, 1575 pseudo colours by checkerboard dithering\n"
           "  /Q3         SCREEN 8, error diffusion\n"
           "  /Q4         SCREEN 12 (MSX2+), plain YJK\n"
           "  /Q5         SCREEN 12, luminance corrected for the chroma pixels share\n"
           "  /Q6         SCREEN 12, brightness-weighted chroma, corrected luminance\n"
           "  /Q7         SCREEN 8, toward the colours the MSX2 shows, searched for the\n"
           "              picture the eye sees (photos)\n"
           "  /Q8         SCREEN 12, error diffusion toward the colours the MSX2+ shows\n"
           "              (photos)\n"
           "  /Q9         SCREEN 12, the best encoding of every group of four pixels,\n"
           "              no dither (graphics, flat colours, pixel art)\n"
           "  --screen N  the screen: 2, 4 to 8, 10, 11 or 12 (also --screen=N); 8 and\n"
           "              12 must agree with /Q and take /Q7 and /Q8 without one; the\n"
           "              others refuse /Q1 to /Q6:\n"
           "              2  SCREEN 2 (every MSX), 256 x 192, two colours in every 8\n"
           "                 pixels of a line, the TMS9918's\n"
           "              4  SCREEN 4 (MSX2), as 2 in 15 colours chosen for the picture\n"
           "              5  SCREEN 5 (MSX2), 15 colours chosen for the picture\n"
           "              10, 11  SCREEN 10 or 11 (MSX2+), YJK with palette colours\n"
           "                 where YJK cannot follow; the same picture for both\n"
           "              6, 7  SCREEN 6 or 7 (MSX2), 512 x 212, 4 or 15 colours chosen\n"
           "                 for the picture, as SCREEN 5: .SC6, .SC7\n"
           "  --lines 212|424\n"
           "              424: SCREEN 5 to 8 interlaced, the picture on 424 lines of half\n"
           "              the height, written as two pages: NAME.S70 (even lines) and\n"
           "              NAME.S71 (odd) for SCREEN 7, S50/S51, S60/S61, S80/S81; both\n"
           "              or neither (default 212)\n"
           "  --machine msx1|msx2\n"
           "              SCREEN 2 in the TMS9918's colours (default) or in the MSX2's\n"
           "              default palette, for a file only an MSX2 will show\n"
           "  --dither none|diffuse|search\n"
           "              error diffusion off or on (default on) in /Q7, /Q8 and\n"
           "              SCREEN 2, 4, 5, 10 and 11; search (default of /Q7 and\n"
           "              SCREEN 5): each pixel searched for the picture the eye sees\n"
           "              SCREEN 2 and 4 take search too (not their default): each\n"
           "              run's pair and pattern searched so, two colours a run kept\n"
           "  --compressible N\n"
           "              N from 0 (default) to 100: how strongly the search prefers a\n"
           "              pixel's left neighbour's colour, for a smaller packed picture\n"
           "              (--compressible 30: about a third fewer ZX0 bytes)\n"
           "Framing and transparency:\n"
           "  --crop X,Y,W,H\n"
           "              convert only the window of W x H pixels at X,Y of the picture\n"
           "              (turned upright), before /M fits it to the screen\n"
           "  --position left|center\n"
           "              where a picture narrower or lower than the screen sits: at the\n"
           "              top left (default) or in the middle, colour 0 around it\n"
           "  --transparent alpha|#RRGGBB\n"
           "              pixels whose alpha is below one half, or of that colour, become\n"
           "              colour 0 (the backdrop) in SCREEN 2, 4 to 7, 10 and 11\n"
           "  --frames    every frame of an animated GIF or WebP, as a browser plays it, in\n"
           "              files OUTPUT-000, OUTPUT-001 ... (the number before the\n"
           "              extension), one palette for all\n"
           "Output for programs:\n"
           "  --output bsave|raw|c|asm|rom\n"
           "              the BSAVE screen file (default); one part of the screen as\n"
           "              raw bytes, a C array or assembler source; or a cartridge that\n"
           "              shows the picture when the machine starts\n"
           "  --compress zx0|zx0-classic|pletter|none\n"
           "              packs raw, c and asm (default none) and rom (default zx0)\n"
           "  --part image|palette|patterns|names|colours\n"
           "              the part of raw, c and asm (default image): video memory from\n"
           "              address 0, the palette (SCREEN 2, 4 to 7, 10, 11) or the tables\n"
           "              of SCREEN 2 and 4\n"
           "  --asm-syntax pasmo|sdasz80\n"
           "              the assembler of --output asm (default pasmo)\n"
           "Many pictures and palettes:\n"
           "  --batch     every name is a picture, each written under its own derived\n"
           "              name, several at once on every core; a picture that fails\n"
           "              prints its name and line, the others go on, a last line counts\n"
           "  --out-dir DIR  with --batch: the files go into DIR\n"
           "  --palette FILE  SCREEN 4, 5, 7, 10, 11 drawn in the palette of FILE: a\n"
           "              screen file with a palette, an indexed PNG of up to 16\n"
           "              colours, or up to 16 lines \"R G B\" (0-7 or 0-255), line k\n"
           "              colour k\n"
           "  --palette-out FILE  writes the palette in that text form\n"
           "  --shared-palette  with --batch: one palette chosen for all the pictures\n"
           "Other:\n"
           "  /D1         show the progress of the conversion\n"
           "  --          end of the options: every later word is a file name\n"
           "  -h, --help  show this help\n"
           "  --version   show the version\n"
           "\n"
           "OUTPUT defaults to PICTURE with its extension replaced by the screen's, or\n"
           "with it added: SC8 (/Q1-/Q3, /Q7), SCC (/Q4-/Q6, /Q8, /Q9), SC5, SCA\n"
           "(SCREEN 10) or SCB (SCREEN 11); for programs bin, zx0 or plet5 (raw), c, asm\n"
           "(pasmo) or s (sdasz80), rom, after pal, pat, nam or col for a part\n"
           "(photo.pal.bin). An existing file is replaced only when it is empty or of\n"
           "the output's form: a BSAVE file, or kavrilo's own source, raw data or ROM.\n"
           "\n"
           "Examples:\n"
           "  " + name + " photo.jpg                  photo.SC8, one to one, 256 colours\n"
           "  " + name + " /M3 /Q7 photo.jpg          the whole photo in SCREEN 8\n"
           "  " + name + " /M3 /Q8 photo.jpg          the whole photo in SCREEN 12: photo.SCC\n"
           "  " + name + " /M2 /Q9 logo.png logo.scc  stretched, for flat colours\n"
           "  " + name + " /M3 --screen 5 photo.jpg   SCREEN 5 in the photo's own colours\n"
           "  " + name + " /M3 --screen 7 photo.jpg   photo.SC7, 512 pixels a line\n"
           "  " + name + " /M3 --screen 7 --lines 424 photo.jpg\n"
           "                   photo.S70 and photo.S71, 512 x 424 interlaced\n"
           "  " + name + " /M3 -- --odd-name.png      after --, a name is never an option\n"
           "  " + name + " --crop 40,0,300,400 /M3 --position center --screen 5 photo.jpg\n"
           "                   a window of the photo, in the middle of the screen\n"
           "  " + name + " --screen 5 --transparent alpha sprite.png\n"
           "                   sprite.SC5, its transparent pixels colour 0\n"
           "  " + name + " --frames /M3 --screen 5 anim.gif   anim-000.SC5, anim-001.SC5 ...\n"
           "  " + name + " /M3 --screen 5 --output asm --compress zx0 photo.jpg\n"
           "                   photo.asm: packed for pasmo, for the unpacker of\n"
           "                   src/pack/z80/zx0_unpack.asm (HL the data, DE the address)\n"
           "  " + name + " /M3 /Q8 --output rom photo.jpg  photo.rom, a cartridge\n"
           "  " + name + " /M3 --screen 5 --batch --out-dir out *.png\n"
           "                   out/NAME.SC5 for every picture\n"
           "  " + name + " --screen 5 --batch --shared-palette --palette-out game.pal *.png\n"
           "                   every SC5 in one palette, written to game.pal\n"
           "  " + name + " --screen 5 --palette game.pal title.png  title.SC5 in it\n"
           "On the MSX: SCREEN 8: COLOR ,,0: BLOAD \"PHOTO.SC8\",S (SCREEN 12 for .SCC,\n"
           "SCREEN 2 for .SC2 on every MSX); a file with a palette (.SC4, .SC5, .SCA,\n"
           ".SCB) also needs \": COLOR=RESTORE\" after the BLOAD. COLOR ,,0 makes the\n"
           "border, and colour 0 of SCREEN 2, 4 and 5, black.\n"
           "\n"
           "Exit status: 0 on success; 1 on any failure, with one line on standard output\n"
           "that says why. The usage text, shown when no name is given, also ends with 1.\n"
           "Full documentation: man kavrilo";
}

// The previewer's help, built in the same way as helpText but with a newline at its end, so the
// caller need not add one. The modes, machines and scales listed here repeat those of ViewBadMode,
// ViewBadMachine and ViewBadScale, and the rule that an existing file must be a PNG goes with
// ViewOutputNotPreview.
std::string viewHelpText(std::string_view programName)
{
    const std::string name(programName);
    // SCREEN 6 and 7 have a line of their own under --mode because their pictures are 512 pixels
    // wide, while the opening lines speak of 256.
    return "Usage: " + name + " [OPTION]... SCREENFILE [OUTPUT.png]\n"
           "Shows a screen file as the MSX video processor displays it, pixel for pixel,\n"
           "and writes it as an 8-bit RGB PNG: 256 pixels wide, one line per screen line.\n"
           "The mode comes from the extension: .SC8 SCREEN 8, .SCC SCREEN 12,\n"
           ".SC2 SCREEN 2, .SC4 SCREEN 4, .SC5 SCREEN 5, .SCA SCREEN 10, .SCB SCREEN 11\n"
           "(SCREEN 4, 5, 10 and 11 in the palette that the file holds).\n"
           "An interlaced pair, .S50/.S51 (SCREEN 5), .S60/.S61, .S70/.S71 or .S80/.S81,\n"
           "is shown woven to 424 lines, page 0's first, in page 0's palette: name either\n"
           "page and the other is found beside it, or name both before OUTPUT.png.\n"
           "\n"
           "Options:\n"
           "  --mode 2|4|5|8|10|11|12  the screen mode, when the extension does not tell it\n"
           "  --mode 6|7               SCREEN 6 or 7 (.SC6, .SC7): 512 pixels wide\n"
           "  --machine msx1|msx2|msx2plus\n"
           "                           the SCREEN 5 and 8 colours of an MSX2 (default)\n"
           "                           or an MSX2+; SCREEN 10 to 12 exist only on the MSX2+;\n"
           "                           SCREEN 2 in the MSX's colours (default) or the\n"
           "                           file's palette, SCREEN 4 in the file's palette\n"
           "  --scale N                repeat every pixel N x N times, N from 1 to 8\n"
           "                           (default 1)\n"
           "  --aspect                 also stretch the width by 8/7 (about 1.143), the\n"
           "                           pixel aspect of the 256-pixel modes on a 60 Hz\n"
           "                           television\n"
           "  -h, --help               show this help\n"
           "  --version                show the version\n"
           "  --                       end of the options: every later word is a file name\n"
           "A long option takes its value as the next word or after \"=\" (--scale=3).\n"
           "\n"
           "OUTPUT.png defaults to SCREENFILE with .png added (PIC.SC8 gives\n"
           "PIC.SC8.png); an existing file that is not a PNG is never replaced.\n"
           "\n"
           "Examples:\n"
           "  " + name + " photo.SC8                     writes photo.SC8.png\n"
           "  " + name + " --scale 3 --aspect photo.SCC big.png\n"
           "                              three times as large, as a television shows it\n"
           "  " + name + " --machine msx2plus photo.SC8  SCREEN 8 as the MSX2+ shows it\n"
           "  " + name + " --mode 12 title.bin           a name that does not tell the mode\n"
           "  " + name + " photo.S70                     photo.S70 and photo.S71 woven:\n"
           "                              photo.S70.png, 512 x 424\n"
           "\n"
           "Exit status: 0 on success; 1 on any failure, with one line on standard error\n"
           "that says why.\n"
           "Full documentation: man kavrilo-view\n";
}

// The studio's help, also ending with a newline. It gives no range for the port; that is told by
// StudioBadPort, so a change of the range concerns the message and not this text.
std::string studioHelpText(std::string_view programName)
{
    const std::string name(programName);
    return "Usage: " + name + " [OPTION]... [PICTURE]\n"
           "Serves a page on 127.0.0.1 that shows a picture in every screen side by side,\n"
           "as the machine shows it, with the kavrilo command line of each tile, its\n"
           "encode time, its S-CIELAB figure and its screen file to download. The picture\n"
           "is chosen or dropped on the page, or given here. Nothing is written to disk.\n"
           "\n"
           "Options:\n"
           "  --port N      listen on port N (default: a free one)\n"
           "  --no-open     print the address only, without opening a browser\n"
           "  -h, --help    show this help\n"
           "  --version     show the version\n"
           "\n"
           "Examples:\n"
           "  " + name + " photo.jpg          opens the page with photo.jpg\n"
           "  " + name + " --port 8080 --no-open\n"
           "\n"
           "Ctrl-C stops the studio.\n"
           "Full documentation: man kavrilo-studio\n";
}

// The address is inserted as it is given, so the caller passes it complete. The program's name in
// front is fixed here, where the help texts take it as an argument. The newline is included.
std::string studioAddressText(std::string_view address)
{
    return "kavrilo-studio: the studio is at " + std::string(address) + " (Ctrl-C stops it)\n";
}

// Gives the program's name, a space and the version, without a newline. One KAVRILO_VERSION serves
// whichever program asks, so programs built with the same definition report the same version.
std::string versionText(std::string_view program)
{
    // The macro has to expand to a quoted string: the #error above catches a missing definition,
    // but a bare number would fail here, since a std::string cannot be joined to it with +.
    return std::string(program) + " " + KAVRILO_VERSION;
}

}  // namespace kavrilo
