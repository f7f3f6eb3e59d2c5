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
#include "io/file_name.h"
#include "io/interrupt_cleanup.h"
#include "io/safe_output_file.h"

#include <cstdio>
#include <mutex>

namespace kavrilo {

namespace {

std::unique_ptr<SafeOutputFile> openRefusingOthers(const Settings& settings, const std::string& name,
                                                   const OutputBytes& file)
{
    std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(name);
    if (!output) {
        fail(Message::FileWriteError);
    }
    if (const std::optional<Message> refusal = refusalToReplace(settings, file, *output)) {
        fail(*refusal);
    }
    return output;
}

// The outputs are made only once the whole screen file is in memory, so they exist for the moment
// of their writing alone. One at a time: the interrupt handler holds few names
// (io/interrupt_cleanup.h), and a batch writes from many threads.
template <typename Write>
void writeAlone(const Write& write)
{
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // /D1's text goes out before the output gets its name: a console that has gone away can stop
    // the run while nothing is written yet, and cannot fail it once the file is there.
    std::fflush(stdout);
    ignoreClosedConsole();
    write();
}

void writeOutputFile(const Settings& settings, const OutputBytes& file)
{
    writeAlone([&] {
        const std::unique_ptr<SafeOutputFile> output = openRefusingOthers(settings, settings.outputName, file);
        if (!output->commit(file.bytes)) {
            fail(Message::FileWriteError);
        }
    });
}

// Both pages or neither: each is tested and made before either is written.
void writePageFiles(const Settings& settings, const std::array<std::vector<std::uint8_t>, INTERLACED_PAGES>& pages)
{
    writeAlone([&] {
        const std::array<std::string, INTERLACED_PAGES> names = pageFileNames(settings);
        const OutputBytes first{pages[0], pages[0].size()};
        const OutputBytes second{pages[1], pages[1].size()};
        const std::unique_ptr<SafeOutputFile> firstOutput = openRefusingOthers(settings, names[0], first);
        const std::unique_ptr<SafeOutputFile> secondOutput = openRefusingOthers(settings, names[1], second);
        if (!SafeOutputFile::commitBoth(*firstOutput, first.bytes, *secondOutput, second.bytes)) {
            fail(Message::FileWriteError);
        }
    });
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

// As convertFile, for the two page files; the palette written is page 0's, which both carry.
void convertInterlacedFile(const Settings& settings, PreparedPicture& picture, unsigned threads)
{
    for (const std::string& name : pageFileNames(settings)) {
        if (SafeOutputFile::writesAsAStream(name)) {
            fail(Message::InterlacedToStream);
        }
    }
    const auto pages = convertInterlacedPicture(settings, picture, stdout, threads);
    const std::unique_ptr<SafeOutputFile> paletteOutput =
        settings.paletteOut.empty() ? nullptr : openPaletteOutput(settings.paletteOut);
    writePageFiles(settings, pages);
    if (paletteOutput) {
        MemorySource written(pages[0]);
        commitPalette(*paletteOutput, *screenFilePalette(written));
    }
}

}  // namespace

std::array<std::string, INTERLACED_PAGES> pageFileNames(const Settings& settings)
{
    const Screen screen = settings.screenWritten();
    return {withExtension(settings.outputName, pageFileExtension(screen, 0)),
            withExtension(settings.outputName, pageFileExtension(screen, 1))};
}

std::array<std::vector<std::uint8_t>, INTERLACED_PAGES> convertInterlacedPicture(const Settings& settings,
                                                                                 PreparedPicture& picture,
                                                                                 std::FILE* progress, unsigned threads)
{
    const ScalePlan& plan = picture.plan();
    std::vector<std::uint8_t> woven;
    woven.reserve(wovenBodyBytes(settings.screenWritten(), plan.outLines));
    Conversion(settings, picture.picture(), plan, progress, threads, threads).convertLines(picture.reader(), woven);
    return pageFiles(settings.screenWritten(), plan.outLines, woven);
}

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
    if (settings.interlaced) {
        convertInterlacedFile(settings, picture, threads);
        return;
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
