#include "app/convert_picture.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/data_output.h"
#include "app/open_picture.h"
#include "app/screen_placement.h"
#include "app/transparency.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/screen_layout.h"
#include "io/interrupt_cleanup.h"
#include "io/safe_output_file.h"
#include "picture/cropped_reader.h"
#include "picture/keyed_reader.h"

#include <cstdio>

namespace kavrilo {

namespace {

// Made only now that the whole screen file is in memory, so the output exists for the moment of
// its writing alone.
void writeOutputFile(const Settings& settings, const OutputBytes& file)
{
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

void convertFile(const Settings& settings)
{
    const std::unique_ptr<FileSource> input = FileSource::open(settings.inputName);
    if (!input) {
        fail(Message::FileReadError);
    }
    PreparedPicture picture(settings, *input);
    if (input->isSameFileAs(settings.outputName)) {
        fail(Message::OutputIsInput);
    }
    // A screen file written to a stream, standard output above all, is exactly the file: the
    // progress goes beside it.
    std::FILE* progress = SafeOutputFile::writesAsAStream(settings.outputName) ? stderr : stdout;
    writeOutputFile(settings, outputBytes(settings, convertPicture(settings, picture, progress)));
}

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

int runCommand(const Command& command)
{
    switch (command.action) {
    case Action::Convert: convertFile(command.settings); return 0;
    case Action::ShowUsage: print(usageText(command.programName)); return EXIT_STATUS_FAILURE;
    case Action::ShowHelp: print(helpText(command.helpName)); return 0;
    case Action::ShowVersion: print(versionText("kavrilo")); return 0;
    }
    return EXIT_STATUS_FAILURE;
}

// The picture, its transparent pixels over the backdrop, or the window of it that --crop asks for.
std::unique_ptr<PictureReader> openFramed(const Settings& settings, ByteSource& input, Backdrop backdrop)
{
    const std::optional<Colour> key = settings.transparent ? settings.transparent->key : std::nullopt;
    std::unique_ptr<PictureReader> reader = openPicture(input, key ? Backdrop::Black : backdrop);
    if (key) {
        reader = std::make_unique<KeyedReader>(std::move(reader), *key, backdrop);
    }
    if (settings.crop) {
        reader = std::make_unique<CroppedReader>(std::move(reader), *settings.crop);
    }
    return reader;
}

// The body of a screen with transparent pixels: the averages over black, then, with that reader
// and its decoder gone, over white.
void encodeTransparent(const Settings& settings, PreparedPicture& picture, std::FILE* progress,
                       std::vector<std::uint8_t>& file)
{
    const ScalePlan& plan = picture.plan();
    ScreenAverages averages = Conversion(settings, picture.picture(), plan, progress).readAverages(picture.reader());
    picture.reopen(settings, Backdrop::White);
    Settings quiet = settings;
    quiet.showProgress = 0;
    Conversion overWhite(quiet, picture.picture(), plan, progress);
    markTransparency(averages, overWhite.readAverages(picture.reader()));
    overWhite.encodeAverages(averages, file);
}

}  // namespace

PreparedPicture::PreparedPicture(const Settings& settings, ByteSource& input)
    : blocks_(input),
      reader_(openFramed(settings, blocks_, Backdrop::Black)),
      plan_(planScaling(settings.fitting(), reader_->picture()))
{
    reader_->prepareRows(plan_.readBytes);
}

void PreparedPicture::reopen(const Settings& settings, Backdrop backdrop)
{
    reader_.reset();
    reader_ = openFramed(settings, blocks_, backdrop);
    reader_->prepareRows(plan_.readBytes);
}

std::vector<std::uint8_t> convertPicture(const Settings& settings, PreparedPicture& picture, std::FILE* progress)
{
    const ScalePlan& plan = picture.plan();
    const std::uint16_t endAddress = endAddressOf(settings.screenWritten(), plan.outLines);
    const auto header = bsaveHeader(endAddress);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.reserve(BSAVE_HEADER_BYTES + std::size_t{endAddress} + 1);
    if (settings.transparent) {
        encodeTransparent(settings, picture, progress, file);
    } else {
        Conversion(settings, picture.picture(), plan, progress).convertLines(picture.reader(), file);
    }
    const Placement placement = placementOf(settings, plan);
    if (placement.isTopLeft()) {
        return file;
    }
    const std::vector<std::uint8_t> body(file.begin() + BSAVE_HEADER_BYTES, file.end());
    const auto placedHeader = bsaveHeader(endAddressOf(settings.screenWritten(), placedLines(placement, plan)));
    std::vector<std::uint8_t> placed(placedHeader.begin(), placedHeader.end());
    const std::vector<std::uint8_t> placedBody = placeOnScreen(settings.screenWritten(), body, plan, placement);
    placed.insert(placed.end(), placedBody.begin(), placedBody.end());
    return placed;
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
