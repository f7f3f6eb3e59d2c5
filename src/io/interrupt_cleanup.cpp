#include "io/interrupt_cleanup.h"

#include <atomic>
#include <csignal>
#include <unistd.h>

namespace kavrilo {

namespace {

// A slot is claimed first, its directory stored next and its name last, so a handler that finds
// a name finds its directory too.
struct PendingName {
    std::atomic<bool> claimed{false};
    std::atomic<int> directory{-1};
    std::atomic<const char*> name{nullptr};
};
PendingName pendingNames[PENDING_NAMES];

// SIGPIPE too: the console can go away in the middle of a run (progress piped into a pager
// that was quit), and that stop must not leave the temporary file behind either; and SIGXCPU,
// the warning of a CPU limit before its SIGKILL.
constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGXCPU};

extern "C" void removeAndStop(int signalNumber)
{
    for (PendingName& pending : pendingNames) {
        if (const char* name = pending.name.exchange(nullptr)) {
            ::unlinkat(pending.directory.load(), name, 0);
        }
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
    for (PendingName& pending : pendingNames) {
        bool free = false;
        if (pending.claimed.compare_exchange_strong(free, true)) {
            pending.directory.store(directory);
            pending.name.store(name);
            return;
        }
    }
}

void forgetTemporaryFile(const char* name)
{
    for (PendingName& pending : pendingNames) {
        const char* held = name;
        if (pending.name.compare_exchange_strong(held, nullptr)) {
            pending.claimed.store(false);
            return;
        }
    }
}

void ignoreClosedConsole()
{
    std::signal(SIGPIPE, SIG_IGN);
}

}  // namespace kavrilo
