#include "io/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace kavrilo {

namespace {

// The directory is stored first and the name last, so a handler that finds a name finds its
// directory too.
std::atomic<int> pendingDirectory{-1};
std::atomic<const char*> pendingName{nullptr};

// SIGPIPE too: the console can go away in the middle of a run (progress piped into a pager
// that was quit), and that stop must not leave the temporary file behind either; and SIGXCPU,
// the warning of a CPU limit before its SIGKILL.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU};

extern "C" void removeAndStop(int signalNumber)
{
    if (const char* name = pendingName.exchange(nullptr)) {
        ::unlinkat(pendingDirectory.load(), name, 0);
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

void prepareInterruptCleanup()
{
    static const bool installed = (installHandlers(), true);
    (void)installed;
}

void removeOnInterrupt(int directory, const char* name)
{
    pendingDirectory.store(directory);
    pendingName.store(name);
}

void forgetTemporaryFile()
{
    pendingName.store(nullptr);
}

void ignoreClosedConsole()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kavrilo
