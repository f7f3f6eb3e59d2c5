#include "io/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace kavrilo {

namespace {

std::atomic<const char*> pendingPath{nullptr};

// SIGPIPE too: the console can go away in the middle of a run (progress piped into a pager
// that was quit), and that stop must not leave the temporary file behind either.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

extern "C" void removeAndStop(int signalNumber)
{
    if (const char* path = pendingPath.exchange(nullptr)) {
        ::unlink(path);
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void installHandlers()
{
    // Past the file-size limit a write then fails with EFBIG and is reported like one on a full
    // disk, instead of the signal ending the run with the temporary file left behind.
    std::signal(SIGXFSZ, SIG_IGN);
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
    pendingPath.store(path);
}

void forgetTemporaryFile()
{
    pendingPath.store(nullptr);
}

}  // namespace kavrilo
