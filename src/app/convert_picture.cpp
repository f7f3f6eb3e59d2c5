/*
 * Runs one conversion from the command line to the finished files. runKavrilo turns the parsed
 * command into an exit status and reports failures as a line; runCommand and convertCommand choose
 * the action, and convertFile does the work for a single picture. There the input is opened and
 * prepared, the names are tested, the screen is converted whole in memory, and only then are the
 * output file and, last, the palette file written. PreparedPicture is the state the conversion
 * steps share: it owns the reader, which may be replaced half way, and the plan, which stays the
 * same for its whole life.
 */
#include "app/convert_picture.h"

#include "app/batch.h"
#include "app/command_line.h"
#include "app/convert_frames.h"
#include "app/data_output.h"
#include "app/open_picture.h"
#include "app/palette_file.h"
#include "app/screen_file.h"
#include "core/failure.h"
#include "core/screen_layout.h"
#include "io/file_name.h"
#include "io/safe_output_file.h"

#include <cstdio>

namespace kavrilo {

namespace {

// Callers dereference the result without a test, so this relies on fail not returning.
std::unique_ptr<FileSource> openInput(const Settings& settings)
{
    std::unique_ptr<FileSource> input = FileSource::open(settings.inputName);
    if (!input) {
        fail(Message::FileReadError);
    }
    return input;
}

// The reader opened already is over black; only --transparent asks for it over white.
ReaderOver readerOf(const Settings& settings, PreparedPicture& picture)
{
    // Both arguments are captured by reference and must outlive the returned function. A request
    // for White destroys the current reader, so a reference obtained earlier must not be used
    // afterwards, and Black has to be asked for before White, since it gives back whichever reader
    // is current.
    return [&settings, &picture](Backdrop backdrop) -> PictureReader& {
        if (backdrop == Backdrop::White) {
            picture.reopen(settings, backdrop);
        }
        return picture.reader();
    };
}

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

int convertCommand(const Command& command)
{
    // A copy, because the command is const and the imposed palette has to be stored in the
    // settings.
    Settings settings = command.settings;
    // Read ahead of the batch, so the file is read here once for all its pictures, and a bad
    // palette ends the run before a conversion starts.
    if (!settings.paletteFile.empty()) {
        settings.imposedPalette = readPaletteFile(settings.paletteFile);
    }
    if (settings.batch) {
        return runBatch(settings, command.batch);
    }
    // A failure leaves convertFile as an exception, so status 0 is returned only after a
    // conversion that went through.
    convertFile(settings);
    return 0;
}

int runCommand(const Command& command)
{
    // Usage and help both just print a text, but usage gives the failure status and help gives 0,
    // which a calling script can tell apart.
    switch (command.action) {
    case Action::Convert: return convertCommand(command);
    case Action::ShowUsage: print(usageText(command.programName)); return EXIT_STATUS_FAILURE;
    case Action::ShowHelp: print(helpText(command.helpName)); return 0;
    case Action::ShowVersion: print(versionText("kavrilo")); return 0;
    }
    return EXIT_STATUS_FAILURE;
}

// As convertFile, for the two page files; the palette written is page 0's, which both carry.
void convertInterlacedFile(const Settings& settings, PreparedPicture& picture, unsigned threads)
{
    // Both names are tested before the conversion, so a refusal costs no work and neither page has
    // been written by then.
    for (const std::string& name : pageFileNames(settings)) {
        if (SafeOutputFile::writesAsAStream(name)) {
            fail(Message::InterlacedToStream);
        }
    }
    // Progress can go to standard output here without mixing into a page, since the loop above
    // refused names that write to a stream.
    const auto pages = convertInterlacedPicture(settings, picture, stdout, threads);
    const std::unique_ptr<SafeOutputFile> paletteOutput =
        settings.paletteOut.empty() ? nullptr : openPaletteOutput(settings.paletteOut);
    // The pages go first: if writing them fails, the palette is never committed.
    writePageFiles(settings, pageFileNames(settings), pages);
    if (paletteOutput) {
        // The palette is read back from the finished page, so the palette file agrees with the
        // screen file. The dereference needs a header that screenFilePalette recognises: start
        // address 0 and the end address of a screen that has a palette table.
        MemorySource written(pages[0]);
        commitPalette(*paletteOutput, *screenFilePalette(written));
    }
}

}  // namespace

std::array<std::string, INTERLACED_PAGES> pageFileNames(const Settings& settings)
{
    const Screen screen = settings.screenWritten();
    // The order is the page order: element 0 names page 0, matching the order of the converted
    // pages.
    return {withExtension(settings.outputName, pageFileExtension(screen, 0)),
            withExtension(settings.outputName, pageFileExtension(screen, 1))};
}

std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> convertInterlacedPicture(const Settings& settings,
                                                                                 PreparedPicture& picture,
                                                                                 std::FILE* progress, unsigned threads)
{
    const ScalePlan& plan = picture.plan();
    // Both pages are collected in this one buffer, which reserve gives its room ahead while
    // leaving it empty; pageFiles then splits it.
    std::vector<std::uint8_t> woven;
    woven.reserve(wovenBodyBytes(settings.screenWritten(), plan.outLines));
    // Black returns the reader made by the constructor, so the picture is not opened a second
    // time.
    PictureReader& reader = readerOf(settings, picture)(Backdrop::Black);
    Conversion(settings, reader.picture(), plan, progress, threads, threads).convertLines(reader, woven);
    return pageFiles(settings.screenWritten(), plan.outLines, woven);
}

// The members are initialised in the order the class declares them, and that order matters: the
// reader reads through blocks_, and the plan is computed from the picture of the reader. Moving a
// declaration in the class would break this. The reader's tie to blocks_ is also why the object
// must not be copied.
PreparedPicture::PreparedPicture(const Settings& settings, ByteSource& input)
    : blocks_(input),
      reader_(framedReader(
          settings, [&](Backdrop backdrop) { return openPicture(blocks_, backdrop); }, Backdrop::Black)),
      plan_(planScaling(settings.fitting(), reader_->picture()))
{
    // Has to follow the plan, which supplies the argument; reopen repeats the call for its new
    // reader.
    reader_->prepareRows(plan_.readBytes);
}

void PreparedPicture::reopen(const Settings& settings, Backdrop backdrop)
{
    // If making the new reader throws, reader_ stays null, and neither reader() nor picture() may
    // be called after that.
    reader_.reset();
    // The plan is kept, since the new reader reads the same picture and only the backdrop differs.
    // The settings must therefore be the ones the object was built with.
    reader_ = framedReader(
        settings, [&](Backdrop over) { return openPicture(blocks_, over); }, backdrop);
    reader_->prepareRows(plan_.readBytes);
}

void convertFile(const Settings& settings, unsigned threads)
{
    const std::unique_ptr<FileSource> input = openInput(settings);
    // Frames branch off before a PreparedPicture exists, so convertFrames gets the opened input
    // itself, and the tests below do not run for it.
    if (settings.frames) {
        convertFrames(settings, *input);
        return;
    }
    PreparedPicture picture(settings, *input);
    // Comes after the picture has been prepared, so an unreadable header is reported first, and
    // before the conversion, so a refusal comes without the wait.
    if (input->isSameFileAs(settings.outputName)) {
        fail(Message::OutputIsInput);
    }
    if (settings.interlaced) {
        convertInterlacedFile(settings, picture, threads);
        return;
    }
    // A screen file written to a stream, standard output above all, is exactly the file: the
    // progress goes beside it.
    std::FILE* progress = SafeOutputFile::writesAsAStream(settings.outputName) ? stderr : stdout;
    // The whole screen file is held in memory, so a picture that proves damaged in its last rows
    // still fails before an output is opened.
    const std::vector<std::uint8_t> screenFile = convertPicture(settings, picture, progress, threads);
    // Opened before the screen file is written, so that its refusal leaves that untouched too.
    const std::unique_ptr<SafeOutputFile> paletteOutput =
        settings.paletteOut.empty() ? nullptr : openPaletteOutput(settings.paletteOut);
    writeOutputFile(settings, outputBytes(settings, screenFile));
    // Committed last, so a failed write of the main output leaves the palette file alone. The
    // palette comes from screenFile and not from the bytes written, which may be packed or source
    // text without a header to read.
    if (paletteOutput) {
        MemorySource written(screenFile);
        commitPalette(*paletteOutput, *screenFilePalette(written));
    }
}

// Prepares the picture just as convertFile does, but tests and opens no output.
ScreenAverages readPictureAverages(const Settings& settings, unsigned threads)
{
    const std::unique_ptr<FileSource> input = openInput(settings);
    PreparedPicture picture(settings, *input);
    return readScreenAverages(settings, picture.plan(), stdout, readerOf(settings, picture), threads);
}

// The plan is handed over by reference while the reader function may reopen the picture; that
// works because reopen leaves the plan untouched.
std::vector<std::uint8_t> convertPicture(const Settings& settings, PreparedPicture& picture, std::FILE* progress,
                                         unsigned threads, const LineWatch& watch)
{
    return screenFileOf(settings, picture.plan(), progress, readerOf(settings, picture), threads, watch);
}

int runKavrilo(int argc, const char* const* argv)
{
    const auto report = [](const Failure& failure) { print(converterLine(failure)); };
    // Writes the text straight from its table, because print takes a std::string, and building one
    // could ask for memory again.
    const auto reportOutOfMemory = [] {
        const std::string_view text = messageText(Message::NotEnoughMemory);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    };
    // Parsing happens inside the guarded call too, so a bad option is reported by the same path as
    // a failed conversion.
    const int status = runToOneLine([&] { return runCommand(parseCommandLine(argc, argv)); }, report,
                                    reportOutOfMemory, Message::UnexpectedError);
    std::fflush(stdout);
    return status;
}

}  // namespace kavrilo
