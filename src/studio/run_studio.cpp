#include "studio/run_studio.h"

#include "core/failure.h"
#include "io/byte_source.h"
#include "studio/request_guard.h"
#include "studio/studio_options.h"
#include "studio/studio_server.h"

#include <csignal>
#include <cstdlib>
#include <pthread.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace kavrilo {

namespace {

void openPictureNamed(StudioServer& server, const std::string& name)
{
    const std::unique_ptr<FileSource> input = FileSource::open(name);
    if (!input) {
        fail(Message::FileReadError, name);
    }
    if (input->size() > defaultStudioLimits().uploadBytes) {
        fail(Message::NotEnoughMemory, name);
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(input->size()));
    readExactly(*input, 0, bytes);
    server.openPicture(name, std::move(bytes));
}

// Where the desktop has a browser: xdg-open, left to itself; a missing one changes nothing, since
// the address is printed anyway.
void openBrowser(const std::string& address)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        return;
    }
    const char* const argv[] = {"xdg-open", address.c_str(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, "xdg-open", nullptr, nullptr, const_cast<char* const*>(argv), environ) == 0) {
        std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    }
}

void serve(const StudioOptions& options, std::ostream& output)
{
    // Blocked before any thread starts, so that every thread inherits the mask and only the one
    // that waits for them takes Ctrl-C, where stopping the server is safe.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    StudioServer server(randomToken(), defaultStudioLimits());
    if (!options.pictureName.empty()) {
        openPictureNamed(server, options.pictureName);
    }
    if (!server.bind(options.port)) {
        fail(Message::StudioCannotListen, {}, options.port == 0 ? "no free port" : "port " + std::to_string(options.port));
    }
    output << studioAddressText(server.address()) << std::flush;
    if (options.openBrowser) {
        openBrowser(server.address());
    }
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.stop();
    });
    server.serve();
    // serve() ends only through stop() (or a failed listen), so the stopper has its signal.
    stopper.join();
}

}  // namespace

int runKavriloStudio(int argc, const char* const* argv, std::ostream& output, std::ostream& errors)
{
    const auto run = [&] {
        const StudioCommand command = parseStudioCommandLine(argc, argv);
        switch (command.action) {
        case StudioAction::ShowHelp: output << studioHelpText(command.helpName); break;
        case StudioAction::ShowVersion: output << versionText("kavrilo-studio") << '\n'; break;
        case StudioAction::Serve: serve(command.options, output); break;
        }
        output.flush();
        return 0;
    };
    const auto report = [&](const Failure& failure) {
        errors << "kavrilo-studio: " << previewerLine(failure) << '\n';
    };
    const auto reportOutOfMemory = [&] { errors << "kavrilo-studio: " << messageText(Message::NotEnoughMemory) << '\n'; };
    return runToOneLine(run, report, reportOutOfMemory, Message::ViewUnexpectedError);
}

}  // namespace kavrilo
