#include "view/run_view.h"

#include "app/fatal.h"
#include "view/png_file.h"
#include "view/scale_picture.h"
#include "view/sc12_colours.h"
#include "view/sc8_colours.h"
#include "view/screen_file.h"
#include "view/view_messages.h"
#include "view/view_options.h"

#include <memory>

namespace {

constexpr int EXIT_STATUS_ERROR = 1;

std::unique_ptr<FileSource> openInput(const std::string& inputName)
{
    try {
        return std::make_unique<FileSource>(inputName);
    } catch (const ProgramExit&) {
        throw ViewError(ViewMessage::CannotRead, inputName);
    }
}

void showScreenFile(const ViewOptions& options)
{
    const ScreenMode mode = screenModeOf(options);
    const Machine machine = machineOf(options, mode);
    const auto input = openInput(options.inputName);
    if (input->isSameFileAs(options.outputName)) {
        throw ViewError(ViewMessage::OutputIsInput, options.outputName);
    }
    const ScreenBitmap bitmap = readScreenBitmap(readScreenFileBytes(*input), options.inputName);
    const RgbPicture screen =
        mode == ScreenMode::Screen12 ? decodeSc12Screen(bitmap) : decodeSc8Screen(bitmap, machine);
    writeFileSafely(options.outputName, encodePng(scalePicture(screen, options.scale, options.aspect)));
}

}  // namespace

int runKavriloView(int argc, const char* const* argv, std::ostream& output, std::ostream& errors)
{
    try {
        const ViewCommand command = parseViewCommandLine(argc, argv);
        switch (command.action) {
        case ViewAction::ShowHelp: output << viewUsageText(); break;
        case ViewAction::ShowVersion: output << viewVersionText(); break;
        case ViewAction::Convert: showScreenFile(command.options); break;
        }
    } catch (const ViewError& error) {
        errors << "kavrilo-view: " << error.what() << '\n';
        return EXIT_STATUS_ERROR;
    }
    output.flush();
    return 0;
}
