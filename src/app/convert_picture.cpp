#include "app/convert_picture.h"

#include "app/command_line.h"
#include "app/conversion.h"
#include "app/open_picture.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/screen_geometry.h"
#include "io/safe_output_file.h"

#include <cstdio>
#include <new>

namespace kavrilo {

namespace {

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
    const std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(settings.outputName);
    if (!output) {
        fail(Message::FileWriteError);
    }
    if (!output->commit(convertPicture(settings, picture))) {
        fail(Message::FileWriteError);
    }
}

void print(const std::string& line)
{
    std::printf("%s\n", line.c_str());
}

}  // namespace

PreparedPicture::PreparedPicture(const Settings& settings, ByteSource& input)
    : blocks_(input), reader_(openPicture(blocks_)), plan_(planScaling(settings.fitting(), reader_->picture()))
{
    reader_->prepareRows(plan_.readBytes);
}

std::vector<std::uint8_t> convertPicture(const Settings& settings, PreparedPicture& picture)
{
    const ScalePlan& plan = picture.plan();
    const auto header = bsaveHeader(plan.outLines);
    std::vector<std::uint8_t> file(header.begin(), header.end());
    file.reserve(BSAVE_HEADER_BYTES + std::size_t{LINE_BYTES} * plan.outLines);
    Conversion(settings, picture.picture(), plan).convertLines(picture.reader(), file);
    return file;
}

int runKavrilo(int argc, const char* const* argv)
{
    int status = 0;
    try {
        const Command command = parseCommandLine(argc, argv);
        switch (command.action) {
        case Action::Convert: convertFile(command.settings); break;
        case Action::ShowUsage:
            print(usageText(command.programName));
            status = EXIT_STATUS_FAILURE;
            break;
        case Action::ShowHelp: print(usageText(command.programName)); break;
        case Action::ShowVersion: print(versionText("kavrilo")); break;
        }
    } catch (const Failure& failure) {
        print(converterLine(failure));
        status = EXIT_STATUS_FAILURE;
    } catch (const std::bad_alloc&) {
        // The output's temporary file went with the unwinding, like after any other failure.
        print(converterLine(Failure(Message::NotEnoughMemory)));
        status = EXIT_STATUS_FAILURE;
    }
    std::fflush(stdout);
    return status;
}

}  // namespace kavrilo
