#include "app/convert_frames.h"

#include "app/data_output.h"
#include "app/screen_file.h"
#include "core/failure.h"
#include "encode/screen/encode_screen.h"
#include "gif/gif_animation.h"
#include "io/block_read_source.h"
#include "io/file_name.h"
#include "io/safe_output_file.h"
#include "picture/canvas_reader.h"
#include "picture/picture_signatures.h"
#include "webp/webp_animation.h"

#include <array>
#include <filesystem>
#include <string_view>

namespace kavrilo {

namespace {

std::unique_ptr<Animation> openAnimation(ByteSource& input)
{
    std::array<std::uint8_t, PICTURE_SIGNATURE_BYTES> bytes{};
    switch (pictureFormOf(std::span(bytes).first(input.readAt(0, bytes)))) {
    case PictureForm::Gif: return std::make_unique<GifAnimation>(input);
    case PictureForm::Webp: return std::make_unique<WebpAnimation>(input);
    default: fail(Message::FramesNotAnimation);
    }
}

// The readers of the frame on the canvas, one at a time, prepared for the plan.
class FrameReaders {
public:
    FrameReaders(const Settings& settings, const Animation& animation) : settings_(settings), animation_(animation) {}

    std::unique_ptr<PictureReader> open(Backdrop backdrop) const
    {
        return framedReader(
            settings_,
            [&](Backdrop over) {
                return std::make_unique<CanvasReader>(animation_.canvas(), animation_.width(), animation_.height(), over);
            },
            backdrop);
    }

    ReaderOver over(const ScalePlan& plan)
    {
        return [this, &plan](Backdrop backdrop) -> PictureReader& {
            reader_ = open(backdrop);
            reader_->prepareRows(plan.readBytes);
            return *reader_;
        };
    }

private:
    const Settings& settings_;
    const Animation& animation_;
    std::unique_ptr<PictureReader> reader_;
};

// Whether line y of the palette's screen comes from frame f: with a chance of 1 / (f + 1), so
// that after n frames each has had the same chance to hold it.
bool frameTakesLine(std::size_t frame, std::uint16_t y)
{
    // splitmix64's mixing of the pair, so that every bit of the hash depends on both.
    std::uint64_t hash = (std::uint64_t{y} << 32 | frame) + 0x9E3779B97F4A7C15ULL;
    hash = (hash ^ (hash >> 30)) * 0xBF58476D1CE4E5B9ULL;
    hash = (hash ^ (hash >> 27)) * 0x94D049BB133111EBULL;
    hash ^= hash >> 31;
    return hash % (frame + 1) == 0;
}

// The palette of all the frames together.
ScreenPalette sharedPalette(const Settings& settings, ByteSource& input, const ScalePlan& plan)
{
    const std::unique_ptr<Animation> animation = openAnimation(input);
    FrameReaders readers(settings, *animation);
    std::optional<ScreenAverages> lines;
    for (std::size_t frame = 0; animation->nextFrame(); ++frame) {
        const ScreenAverages averages = readScreenAverages(settings, plan, stdout, readers.over(plan));
        if (!lines) {
            lines = averages;
            continue;
        }
        for (std::uint16_t y = 0; y < averages.lines(); ++y) {
            if (!frameTakesLine(frame, y)) {
                continue;
            }
            lines->setLine(y, averages.line(y));
            for (std::uint16_t x = 0; x < averages.width(); ++x) {
                if (averages.isTransparent(x, y) && !lines->isTransparent(x, y)) {
                    lines->markTransparent(x, y);
                }
                // A mark of an earlier frame stays: the palette is chosen for the pixels that show.
            }
        }
    }
    return chosenPalette(settings.screenWritten(), settings.dither, *lines, threadsWorthUsing(*lines));
}

// Removes, when the run fails, the frames' files that it made.
class MadeFiles {
public:
    ~MadeFiles()
    {
        if (!kept_) {
            for (const std::string& name : made_) {
                std::error_code ignored;
                std::filesystem::remove(name, ignored);
            }
        }
    }

    void write(const Settings& settings, const OutputBytes& bytes)
    {
        std::error_code ignored;
        const bool existed = std::filesystem::exists(std::filesystem::symlink_status(settings.outputName, ignored));
        writeOutputFile(settings, bytes);
        if (!existed) {
            made_.push_back(settings.outputName);
        }
    }

    void keep() { kept_ = true; }

private:
    std::vector<std::string> made_;
    bool kept_ = false;
};

}  // namespace

std::string frameFileName(const std::string& outputName, std::size_t index)
{
    std::string number = std::to_string(index);
    number.insert(0, number.size() < 3 ? 3 - number.size() : 0, '0');
    const std::size_t componentStart = outputName.size() - lastComponent(outputName).size();
    const std::size_t dot = outputName.rfind('.');
    const std::size_t at = dot != std::string::npos && dot > componentStart ? dot : outputName.size();
    return outputName.substr(0, at) + "-" + number + outputName.substr(at);
}

void convertFrames(const Settings& settings, ByteSource& file)
{
    BlockReadSource input(file);
    // The plan of the canvas, the same for every frame.
    const std::unique_ptr<Animation> first = openAnimation(input);
    first->nextFrame();
    const std::unique_ptr<PictureReader> framed = FrameReaders(settings, *first).open(Backdrop::Black);
    const ScalePlan plan = planScaling(settings.fitting(), framed->picture());
    // Every frame in one palette: the one --palette imposes, or one chosen for them all.
    Settings frameSettings = settings;
    if (!frameSettings.imposedPalette && takesImposedPalette(settings.screenWritten())) {
        frameSettings.imposedPalette = sharedPalette(settings, input, plan);
    }

    const std::unique_ptr<Animation> animation = openAnimation(input);
    FrameReaders readers(settings, *animation);
    MadeFiles made;
    for (std::size_t frame = 0; animation->nextFrame(); ++frame) {
        frameSettings.outputName = frameFileName(settings.outputName, frame);
        const std::vector<std::uint8_t> screenFile = screenFileOf(frameSettings, plan, stdout, readers.over(plan));
        made.write(frameSettings, outputBytes(frameSettings, screenFile));
    }
    made.keep();
}

}  // namespace kavrilo
