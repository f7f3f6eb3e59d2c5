/*
 * Builds a picture's screen file whole in memory, then writes it. framedReader stacks the key
 * colour and the crop on the opened reader. screenFileOf puts the body behind a BSAVE header,
 * either from one reading over black or, with --transparent, from the averages that
 * readScreenAverages gains from two readings, and rebuilds header and body if the picture has to
 * move. The writers receive finished bytes, put each output to refusalToReplace and then commit.
 */
#include "app/screen_file.h"

#include "app/conversion.h"
#include "app/screen_placement.h"
#include "app/transparency.h"
#include "core/bsave_header.h"
#include "core/failure.h"
#include "core/screen_layout.h"
#include "io/interrupt_cleanup.h"
#include "io/safe_output_file.h"
#include "picture/cropped_reader.h"
#include "picture/keyed_reader.h"

#include <mutex>

namespace kavrilo {

std::unique_ptr<PictureReader> framedReader(const Settings& settings,
                                            const std::function<std::unique_ptr<PictureReader>(Backdrop)>& open,
                                            Backdrop backdrop)
{
    const std::optional<Colour> key = settings.transparent ? settings.transparent->key : std::nullopt;
    // With a key the picture is opened over black for both readings, so the key is compared with
    // the same colours each time; the backdrop asked for goes to KeyedReader instead. Without a
    // key the opened reader lays its own transparent pixels over it.
    std::unique_ptr<PictureReader> reader = open(key ? Backdrop::Black : backdrop);
    if (key) {
        reader = std::make_unique<KeyedReader>(std::move(reader), *key, backdrop);
    }
    // The crop goes outermost, so the window is cut from lines already keyed.
    if (settings.crop) {
        reader = std::make_unique<CroppedReader>(std::move(reader), *settings.crop);
    }
    return reader;
}

ScreenAverages readScreenAverages(const Settings& settings, const ScalePlan& plan, std::FILE* progress,
                                  const ReaderOver& readerOver, unsigned threads)
{
    PictureReader& overBlack = readerOver(Backdrop::Black);
    ScreenAverages averages =
        Conversion(settings, overBlack.picture(), plan, progress, threads, threads).readAverages(overBlack);
    if (settings.transparent) {
        // A copy with the progress switched off, so that the second reading of the same picture
        // does not report it again.
        Settings quiet = settings;
        quiet.showProgress = 0;
        PictureReader& overWhite = readerOver(Backdrop::White);
        markTransparency(averages,
                         Conversion(quiet, overWhite.picture(), plan, progress, threads, threads).readAverages(overWhite));
    }
    return averages;
}

std::vector<std::uint8_t> screenFileOf(const Settings& settings, const ScalePlan& plan, std::FILE* progress,
                                       const ReaderOver& readerOver, unsigned threads, const LineWatch& watch)
{
    const Screen screen = settings.screenWritten();
    const std::uint16_t endAddress = endAddressOf(screen, plan.outLines);
    const auto header = bsaveHeader(endAddress);
    // Both ways below append the body to this vector, so the header has to be in it first.
    std::vector<std::uint8_t> file(header.begin(), header.end());
    // The end address is that of the body's last byte, counted from 0, hence the one more.
    file.reserve(BSAVE_HEADER_BYTES + std::size_t{endAddress} + 1);
    // Marking a cell needs its average from both readings, so the averages of the whole screen are
    // held before any encoding starts. Without transparency one reading is enough and goes through
    // convertLines.
    if (settings.transparent) {
        encodeAveragesInto(settings, readScreenAverages(settings, plan, progress, readerOver, threads), file, threads);
    } else {
        PictureReader& reader = readerOver(Backdrop::Black);
        Conversion(settings, reader.picture(), plan, progress, threads, threads, watch).convertLines(reader, file);
    }
    const Placement placement = placementOf(settings, plan);
    if (placement.isTopLeft()) {
        return file;
    }
    // placeOnScreen counts from address 0 of the body, so the header is cut off first.
    const std::vector<std::uint8_t> body(file.begin() + BSAVE_HEADER_BYTES, file.end());
    // A top border can move the last address, so the header is made anew from the placed lines.
    const auto placedHeader = bsaveHeader(endAddressOf(screen, placedLines(placement, plan)));
    std::vector<std::uint8_t> placed(placedHeader.begin(), placedHeader.end());
    const std::vector<std::uint8_t> placedBody = placeOnScreen(screen, body, plan, placement);
    placed.insert(placed.end(), placedBody.begin(), placedBody.end());
    return placed;
}

namespace {

std::unique_ptr<SafeOutputFile> openRefusingOthers(const Settings& settings, const std::string& name,
                                                   const OutputBytes& file)
{
    // The output is created before the test because refusalToReplace takes it as an argument;
    // committing is left to the caller.
    std::unique_ptr<SafeOutputFile> output = SafeOutputFile::create(name);
    if (!output) {
        fail(Message::FileWriteError);
    }
    if (const std::optional<Message> refusal = refusalToReplace(settings, file, *output)) {
        fail(*refusal);
    }
    return output;
}

template <typename Write>
void writeAlone(const Write& write)
{
    // Held until write returns, so calls of writeOutputFile from several threads take turns.
    static std::mutex oneAtATime;
    const std::lock_guard<std::mutex> lock(oneAtATime);
    // /D1's text goes out before the output gets its name: a console that has gone away can stop
    // the run while nothing is written yet, and cannot fail it once the file is there.
    std::fflush(stdout);
    ignoreClosedConsole();
    write();
}

}  // namespace

void writeOutputFile(const Settings& settings, const OutputBytes& file)
{
    writeAlone([&] {
        const std::unique_ptr<SafeOutputFile> output = openRefusingOthers(settings, settings.outputName, file);
        if (!output->commit(file.bytes)) {
            fail(Message::FileWriteError);
        }
    });
}

void writePageFiles(const Settings& settings, const std::array<std::string, INTERLACED_PAGES>& names,
                    const std::array<std::vector<std::uint8_t>, INTERLACED_PAGES>& pages)
{
    writeAlone([&] {
        const OutputBytes first{pages[0], pages[0].size()};
        const OutputBytes second{pages[1], pages[1].size()};
        const std::unique_ptr<SafeOutputFile> firstOutput = openRefusingOthers(settings, names[0], first);
        const std::unique_ptr<SafeOutputFile> secondOutput = openRefusingOthers(settings, names[1], second);
        if (!SafeOutputFile::commitBoth(*firstOutput, first.bytes, *secondOutput, second.bytes)) {
            fail(Message::FileWriteError);
        }
    });
}

}  // namespace kavrilo
