#include "app/convert_picture.h"

#include "app/batch.h"
#include "app/command_line.h"
#include "app/conversion.h"
#include "app/data_output.h"
#include "app/open_picture.h"
#include "app/palette_file.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/screen_layout.h"
#include "io/interrupt_cleanup.h"
#include "io/safe_output_file.h"

#include <cstdio>
#include <mutex>

namespace kavrilo {

namespace {

// Made only now that the whole screen file is in memory, so the output exists for the moment of
// its writing alone. One at a time: a named temporary file is removed on an interrupt by the one
// name that the handler can reach (io/interrupt_cleanup.h), and a batch writes from many threads.
void writeOutputFile(const Settings& settings, const OutputBytes& file)
{
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // /D1's text goes out before the output gets its name: a console that has gone away can stop
    // the run while nothing is written yet, and cannot fail it once the file is there.
    std::fflush(stdout);
    ignoreClosedConsole();
    const std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(settings.outputName);
    if (!output) {
        fail(Message::FileWriteError);
    }
    if (const std::optional<Message> refusal = refusalToReplace(settings, file, *output)) {
        fail(*refusal);
    }
    if (!output->commit(file.bytes)) {
        fail(Message::FileWriteError);
    }
}

std::unique_ptr<FileSource> openInput(const Settings& settings)
{
    std::unique_ptr<FileSource> input = FileSource::open(settings.inputName);
    if (!input) {
        fail(Message::FileReadError);
    }
    return input;
}

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

int convertCommand(const Command& command)
{
    Settings settings = command.settings;
    if (!settings.paletteFile.empty()) {
        settings.imposedPalette = readPaletteFile(settings.paletteFile);
    }
    if (settings.batch) {
        return runBatch(settings, command.batch);
    }
    convertFile(settings);
    return 0;
}

int runCommand(const Command& command)
{
    switch (command.action) {
    case Action::Convert: return convertCommand(command);
    case Action::ShowUsage: print(usageText(command.programName)); return EXIT_STATUS_FAILURE;
    case Action::ShowHelp: print(helpText(command.helpName)); return 0;
    case Action::ShowVersion: print(versionText("kavrilo")); return 0;
    }
    return EXIT_STATUS_FAILURE;
}

}  // namespace

PreparedPicture::PreparedPicture(const Settings& settings, ByteSource& input)
    : blocks_(input), reader_(openPicture(blocks_)), plan_(planScaling(settings.fitting(), reader_->picture()))
{
    reader_->prepareRows(plan_.readBytes);
}

void convertFile(const Settings& settings, unsigned threads)
{
    const std::unique_ptr<FileSource> input = openInput(settings);
    PreparedPicture picture(settings, *input);
    if (input->isSameFileAs(settings.outputName)) {
        fail(Message::OutputIsInput);
    }
    // A screen file written to a stream, standard output above all, is exactly the file: the
    // progress goes beside it.
    std::FILE* progress = SafeOutputFile::writesAsAStream(settings.outputName) ? stderr : stdout;
    const std::vector<std::uint8_t> screenFile = convertPicture(settings, picture, progress, threads);
    // Opened before the screen file is written, so that its refusal leaves that untouched too.
    const std::unique_ptr<SafeOutputFile> paletteOutput =
        settings.paletteOut.empty() ? nullptr : openPaletteOutput(settings.paletteOut);
    writeOutputFile(settings, outputBytes(settings, screenFile));
    if (paletteOutput) {
        MemorySource written(screenFile);
        commitPalette(*paletteOutput, *screenFilePalette(written));
    }
}

ScreenAverages readPictureAverages(const Settings& settings, unsigned threads)
{
    const std::unique_ptr<FileSource> input = openInput(settings);
    PreparedPicture picture(settings, *input);
    return Conversion(settings, picture.picture(), picture.plan(), stdout, threads, threads).readAverages(picture.reader());
}

std::vector<std::uint8_t> convertPicture(const Settings& settings, PreparedPicture& picture, std::FILE* progress,
                                         unsigned threads, const LineWatch& watch)
{
    const ScalePlan& plan = picture.plan();
    const std::uint16_t endAddress = endAddressOf(settings.screenWritten(), plan.outLines);
    const auto header = bsaveHeader(endAddress);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.reserve(BSAVE_HEADER_BYTES + std::size_t{endAddress} + 1);
    Conversion(settings, picture.picture(), plan, progress, threads, threads, watch).convertLines(picture.reader(), file);
    return file;
}

int runKavrilo(int argc, const char* const* argv)
{
    const auto report = [](const Failure& failure) { print(converterLine(failure)); };
    const auto reportOutOfMemory = [] {
        const std::string_view text = messageText(Message::NotEnoughMemory);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
    };
    const int status = runToOneLine([&] { return runCommand(parseCommandLine(argc, argv)); }, report,
                                    reportOutOfMemory, Message::UnexpectedError);
    std::fflush(stdout);
    return status;
}

}  // namespace kavrilo
