/*
 * Deletes the temporary file when a signal stops the run. The path is shared with the signal
 * handler through one atomic pointer, where null means that there is nothing to delete.
 */
#include "bsave/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace {

std::atomic<const char*> pendingPath{nullptr};

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void removeAndStop(int signalNumber)
{
    // Taking the path out leaves null behind, so a second signal does not unlink it again.
    if (const char* path = pendingPath.exchange(nullptr)) {
        ::unlink(path);
    }
    // With the default action back, the raised signal ends the process and the parent sees which
    // one it was.
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void installHandlers()
{
    for (const int signalNumber : STOP_SIGNALS) {
        struct sigaction current {};
        sigaction(signalNumber, nullptr, &current);
        if (current.sa_handler == SIG_IGN) {
            continue;  // a run started under nohup keeps ignoring the hang-up
        }
        struct sigaction action {};
        action.sa_handler = removeAndStop;
        sigemptyset(&action.sa_mask);
        sigaction(signalNumber, &action, nullptr);
    }
}

}  // namespace

void removeOnInterrupt(const char* path)
{
    static const bool installed = (installHandlers(), true);
    (void)installed;
    // The pointer is kept, not the text: the string must live unchanged until forgetTemporaryFile.
    pendingPath.store(path);
}

void forgetTemporaryFile()
{
    pendingPath.store(nullptr);
}
