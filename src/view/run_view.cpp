/*
 * Carries one preview from the command line to the PNG: the arguments become options, the input is
 * read into memory, decoded, enlarged and encoded, and the file is written last. An interlaced
 * pair takes the same path, except that both pages are read and woven into one picture before the
 * enlarging. A step that cannot go on calls fail, which does not return, and the outermost
 * function turns the failure into one line on the error stream.
 */
#include "view/run_view.h"

#include "core/failure.h"
#include "core/screen_geometry.h"
#include "io/byte_source.h"
#include "view/png_file.h"
#include "view/scale_picture.h"
#include "view/screen_decode.h"
#include "view/screen_file.h"
#include "view/view_options.h"
#include "view/woven_pages.h"

#include <memory>

namespace kavrilo {

RgbPicture shownScreen(std::span<const std::uint8_t> file, const ViewOptions& options)
{
    const Screen mode = screenModeOf(options);
    const ScreenBitmap bitmap = readScreenBitmap(file, options.inputName, mode);
    return scalePicture(decodeScreen(bitmap, mode, machineOf(options, mode)), options.scale, options.aspect);
}

RgbPicture shownPages(std::span<const std::uint8_t> firstFile, std::span<const std::uint8_t> secondFile,
                      const ViewOptions& options)
{
    // One mode serves both pages; without --mode it comes from the extension of the input name.
    const Screen mode = screenModeOf(options);
    // The options must hold a pair of page names here, page 0 first, since the optional is
    // dereferenced untested.
    const std::array<std::string, 2>& names = *options.pageNames;
    const RgbPicture woven = wovenPages(readScreenBitmap(firstFile, names[0], mode),
                                        readScreenBitmap(secondFile, names[1], mode), mode, machineOf(options, mode));
    // Half-height lines are passed as true on both paths, so a 512-pixel picture keeps scale
    // copies of each line instead of twice as many. At scale 1 with aspect, a woven picture of 256
    // x 424 becomes 512 x 424 and then 585 x 424.
    if (!options.aspect || woven.width == WIDE_LINE_PIXELS) {
        return scalePicture(woven, options.scale, options.aspect, true);
    }
    // Lines half as tall as a 256-pixel mode's: its pixels are shown twice across first, as wide
    // as the 512-pixel modes', whose pixels are of the same shape then.
    return scalePicture(twiceAcross(woven), options.scale, options.aspect, true);
}

namespace {

std::vector<std::uint8_t> readInput(const std::string& name, const ViewOptions& options)
{
    const std::unique_ptr<FileSource> input = FileSource::open(name);
    if (!input) {
        fail(Message::ViewCannotRead, name);
    }
    // Tested for each input, so that with a pair the output can be neither of the two pages.
    if (input->isSameFileAs(options.outputName)) {
        fail(Message::ViewOutputIsInput, options.outputName);
    }
    return readScreenFileBytes(*input);
}

void showScreenFile(const ViewOptions& options)
{
    // The mode and the machine are tested before the file is opened, so a wrong option is
    // reported as such whatever the file.
    machineOf(options, screenModeOf(options));
    if (options.pageNames) {
        const std::vector<std::uint8_t> first = readInput((*options.pageNames)[0], options);
        const std::vector<std::uint8_t> second = readInput((*options.pageNames)[1], options);
        writeFileSafely(options.outputName, encodePng(shownPages(first, second, options)));
        return;
    }
    // The arguments are evaluated before the call, so a failure in reading, decoding or encoding
    // leaves the output file untouched.
    writeFileSafely(options.outputName, encodePng(shownScreen(readInput(options.inputName, options), options)));
}

}  // namespace

int runKavriloView(int argc, const char* const* argv, std::ostream& output, std::ostream& errors)
{
    const auto run = [&] {
        const ViewCommand command = parseViewCommandLine(argc, argv);
        switch (command.action) {
        case ViewAction::ShowHelp: output << viewHelpText(command.helpName); break;
        case ViewAction::ShowVersion: output << versionText("kavrilo-view") << '\n'; break;
        case ViewAction::Convert: showScreenFile(command.options); break;
        }
        output.flush();
        return 0;
    };
    const auto report = [&](const Failure& failure) { errors << "kavrilo-view: " << previewerLine(failure) << '\n'; };
    // Running out of memory has its own report, because no Failure with a subject exists then.
    const auto reportOutOfMemory = [&] {
        errors << "kavrilo-view: " << messageText(Message::ViewNotEnoughMemory) << '\n';
    };
    return runToOneLine(run, report, reportOutOfMemory, Message::ViewUnexpectedError);
}

}  // namespace kavrilo
