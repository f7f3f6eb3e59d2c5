#include "app/batch.h"

#include "app/convert_picture.h"
#include "app/palette_file.h"
#include "core/failure.h"
#include "core/messages.h"
#include "encode/screen/encode_screen.h"
#include "threads/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <thread>

namespace kavrilo {

namespace {

// work(i) for each i below count, on `workers` threads that each take the next index in turn.
template <typename Work>
void forEachPicture(std::size_t count, unsigned workers, const Work& work)
{
    std::atomic<std::size_t> next{0};
    std::vector<std::jthread> threads;
    for (unsigned t = 1; t < workers; ++t) {
        threads.emplace_back([&] {
            for (std::size_t i = next++; i < count; i = next++) {
                work(i);
            }
        });
    }
    for (std::size_t i = next++; i < count; i = next++) {
        work(i);
    }
}

class BatchRun {
public:
    BatchRun(const Settings& settings, const std::vector<BatchPicture>& pictures)
        : settings_(settings),
          pictures_(pictures),
          failed_(pictures.size(), 0),
          workers_(static_cast<unsigned>(std::clamp<std::size_t>(pictures.size(), 1, usableCores()))),
          threads_(std::max(1U, usableCores() / workers_))
    {
        settings_.showProgress = 0;
        settings_.paletteOut.clear();
    }

    // body(i, the settings of picture i); its failure's line printed and the picture marked failed.
    template <typename Body>
    void run(std::size_t i, const Body& body)
    {
        try {
            try {
                body(i, pictureSettings(i));
                return;
            } catch (const Failure& failure) {
                report(i, failure);
            } catch (const std::bad_alloc&) {
                throw;
            } catch (const std::exception& error) {
                report(i, Failure(Message::UnexpectedError, {}, error.what()));
            }
        } catch (const std::bad_alloc&) {
            reportOutOfMemory(i);
        }
    }

    // Every picture not failed yet, through body.
    template <typename Body>
    void forEach(const Body& body)
    {
        forEachPicture(pictures_.size(), workers_, [&](std::size_t i) {
            if (!failed_[i]) {
                run(i, body);
            }
        });
    }

    void impose(const ScreenPalette& palette) { settings_.imposedPalette = palette; }
    unsigned threads() const { return threads_; }
    const Settings& settings() const { return settings_; }
    std::size_t failures() const { return static_cast<std::size_t>(std::count(failed_.begin(), failed_.end(), 1)); }

private:
    Settings pictureSettings(std::size_t i) const
    {
        Settings settings = settings_;
        settings.inputName = pictures_[i].inputName;
        settings.outputName = pictures_[i].outputName;
        return settings;
    }

    void report(std::size_t i, const Failure& failure)
    {
        const std::lock_guard<std::mutex> lock(console_);
        failed_[i] = 1;
        std::printf("%s\n", batchFailureLine(pictures_[i].inputName, failure).c_str());
        std::fflush(stdout);
    }

    // Without allocating, since memory may still be short.
    void reportOutOfMemory(std::size_t i)
    {
        const std::lock_guard<std::mutex> lock(console_);
        failed_[i] = 1;
        const std::string_view text = messageText(Message::NotEnoughMemory);
        std::fputs(pictures_[i].inputName.c_str(), stdout);
        std::fputs(": ", stdout);
        std::fwrite(text.data(), 1, text.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

    Settings settings_;
    const std::vector<BatchPicture>& pictures_;
    std::vector<char> failed_;  // written under console_; one char each, so that threads reading others never race
    std::mutex console_;
    unsigned workers_;
    unsigned threads_;
};

// The pictures' colours one below another, as batch.h says.
ScreenAverages stacked(const std::vector<std::optional<ScreenAverages>>& pictures)
{
    std::size_t width = 1;
    std::size_t lines = 0;
    for (const std::optional<ScreenAverages>& picture : pictures) {
        if (picture) {
            width = std::max<std::size_t>(width, picture->width());
            lines += picture->lines();
        }
    }
    // Every step-th line of each picture, the least step that keeps them within a picture's lines;
    // each picture's count rounds up, so the plain quotient can fall short.
    constexpr std::size_t MOST_LINES = std::numeric_limits<std::uint16_t>::max();
    const auto linesKept = [&](std::size_t step) {
        std::size_t kept = 0;
        for (const std::optional<ScreenAverages>& picture : pictures) {
            kept += picture ? (picture->lines() + step - 1) / step : 0;
        }
        return kept;
    };
    std::size_t step = (lines + MOST_LINES - 1) / MOST_LINES;
    while (linesKept(step) > MOST_LINES) {
        ++step;
    }
    ScreenAverages together(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(linesKept(step)));
    std::uint16_t y = 0;
    for (const std::optional<ScreenAverages>& picture : pictures) {
        for (std::size_t line = 0; picture && line < picture->lines(); line += step, ++y) {
            const std::span<const Colour> colours = picture->line(static_cast<std::uint16_t>(line));
            const std::span<Colour> into = together.line(y);
            for (std::size_t x = 0; x < width; ++x) {
                into[x] = colours[x % colours.size()];
                // The palette is chosen for the pixels that show: --transparent's marks go along.
                if (picture->isTransparent(static_cast<std::uint16_t>(x % colours.size()), static_cast<std::uint16_t>(line))) {
                    together.markTransparent(static_cast<std::uint16_t>(x), y);
                }
            }
        }
    }
    return together;
}

// The palette chosen for every picture that could be read; none when none could.
std::optional<ScreenPalette> sharedPalette(BatchRun& batch, std::size_t count)
{
    std::vector<std::optional<ScreenAverages>> averages(count);
    batch.forEach([&](std::size_t i, const Settings& settings) {
        averages[i] = readPictureAverages(settings, batch.threads());
    });
    if (batch.failures() == count) {
        return std::nullopt;
    }
    const ScreenAverages together = stacked(averages);
    averages.clear();
    const Settings& settings = batch.settings();
    return chosenPalette(settings.screenWritten(), settings.dither, together, threadsWorthUsing(together),
                         settings.compressible);
}

}  // namespace

int runBatch(const Settings& settings, const std::vector<BatchPicture>& pictures)
{
    // Opened before anything is written, so that its refusal leaves every file as it was.
    const std::unique_ptr<SafeOutputFile> paletteOutput =
        settings.paletteOut.empty() ? nullptr : openPaletteOutput(settings.paletteOut);
    BatchRun batch(settings, pictures);
    if (settings.sharedPalette) {
        if (const std::optional<ScreenPalette> shared = sharedPalette(batch, pictures.size())) {
            batch.impose(*shared);
        }
    }
    const std::optional<ScreenPalette>& imposed = batch.settings().imposedPalette;
    if (paletteOutput && imposed) {
        commitPalette(*paletteOutput, *imposed);
    }
    batch.forEach([&](std::size_t, const Settings& pictureSettings) { convertFile(pictureSettings, batch.threads()); });
    const std::size_t failed = batch.failures();
    std::printf("%s\n", batchCountLine(pictures.size() - failed, failed).c_str());
    return failed == 0 ? 0 : EXIT_STATUS_FAILURE;
}

}  // namespace kavrilo
