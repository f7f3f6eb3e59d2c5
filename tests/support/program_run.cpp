/*
 * Starts a program with fork and execv, its standard output on a pipe, and hands back the text and
 * the way the program ended. The options are applied in the child between those two calls, so
 * limits, signal settings and a change of user don't touch the test process. The rest serves a
 * scratch directory: files go in and out by name, and a snapshot reduces each entry to a short
 * string, so comparing one taken before a run with one taken after shows what changed.
 */
#include "support/program_run.h"

#include <algorithm>
#include <cstddef>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <fcntl.h>
#include <grp.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>

namespace kavrilo {

namespace {

// A seccomp filter that answers fchmod and fchmodat with the errno and lets every other call
// through, so a test can meet a file system's refusal on any file system. It lasts through
// execv, and needs no privilege once the process has given up gaining any.
bool refuseModeChanges(int error)
{
    // Jump counts start from the next instruction: a match on fchmod skips the second test and
    // lands on the errno return, a match on fchmodat falls into that return, and anything else
    // skips it and is allowed. Adding or moving a line means recounting them.
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 1, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmodat, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & SECCOMP_RET_DATA)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

}  // namespace

ProgramResult runProgram(const std::string& executable, const std::vector<std::string>& arguments,
                         const ProgramOptions& options)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) {
        throw std::runtime_error("pipe failed");
    }
    // Where the child gives up it calls _exit, not exit, so exit handlers and buffered output
    // copied from the test process don't run a second time.
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        if (::chdir(options.workingDirectory.c_str()) != 0) {
            ::_exit(127);
        }
        if (options.fileSizeLimit) {
            // Ignored, a write past the limit fails with EFBIG; at its default the signal ends
            // the program, as it does outside the tests.
            std::signal(SIGXFSZ, options.fileSizeSignal ? SIG_DFL : SIG_IGN);
            // Soft and hard limit are equal, so an unprivileged program can't raise its limit
            // again.
            const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (options.consoleClosed) {
            // This pipe replaces the one to the parent as standard output, so the parent's read
            // meets end of file and `output` stays empty.
            int unread[2];
            if (::pipe(unread) != 0) {
                ::_exit(127);
            }
            ::close(unread[0]);
            ::dup2(unread[1], STDOUT_FILENO);
            ::close(unread[1]);
            std::signal(SIGPIPE, SIG_DFL);  // a write to the console then ends the program
        }
        if (options.timeLimitSeconds) {
            ::alarm(*options.timeLimitSeconds);  // the alarm outlives execv
        }
        if (options.errorsDiscarded) {
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, STDERR_FILENO);
            ::close(null);
        }
        if (options.addressSpaceLimit) {
            const rlimit limit{*options.addressSpaceLimit, *options.addressSpaceLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        // Groups go first and the user last: once setuid has given up the privilege, the other two
        // calls would be refused.
        if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 || ::setuid(*options.user) != 0)) {
            ::_exit(127);
        }
        if (options.modeChangeRefused && !refuseModeChanges(*options.modeChangeRefused)) {
            ::_exit(127);
        }
        std::vector<char*> argv{const_cast<char*>(executable.c_str())};
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        ::execv(executable.c_str(), argv.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // Nothing is read during the sleep, so a program that fills the pipe blocks until SIGKILL
    // arrives. One that has already ended stays a zombie until waitpid below, so its process id
    // can't have passed to another process.
    if (options.killAfter) {
        std::this_thread::sleep_for(*options.killAfter);
        ::kill(child, SIGKILL);
    }
    ProgramResult result;
    char buffer[4096];
    ssize_t got;
    // End of file comes only when the last copy of the write end is closed, hence the parent's own
    // close above. Waiting for the child before reading could hang, since a full pipe blocks it.
    while ((got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0) {
        result.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // Status 127 can also mean that the child gave up before or at execv. After a signal, `status`
    // keeps its -1.
    if (WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.signal = WTERMSIG(status);
    }
    return result;
}

TemporaryDirectory::TemporaryDirectory()
{
    // mkdtemp replaces the six X characters in place, so the string must be writable and is copied
    // to path_ only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "kavrilo-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("mkdtemp failed");
    }
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TemporaryDirectory::write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
{
    const std::filesystem::path file = path_ / name;
    std::ofstream stream(file, std::ios::binary);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::vector<std::uint8_t> TemporaryDirectory::read(const std::string& name) const
{
    std::ifstream stream(path_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<std::string> TemporaryDirectory::entries() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
        names.push_back(entry.path().filename().string());
    }
    // Directory iteration has no defined order; sorting makes the lists comparable.
    std::sort(names.begin(), names.end());
    return names;
}

std::string digest(const std::vector<std::uint8_t>& bytes)
{
    // No bytes at all leave this start value as the digest: "0 bytes, digest
    // 14695981039346656037".
    std::uint64_t hash = 14695981039346656037ULL;
    for (const std::uint8_t byte : bytes) {
        hash = (hash ^ byte) * 1099511628211ULL;
    }
    return std::to_string(bytes.size()) + " bytes, digest " + std::to_string(hash);
}

Snapshot snapshot(const TemporaryDirectory& directory)
{
    Snapshot files;
    for (const std::string& name : directory.entries()) {
        const std::filesystem::path path = directory.path() / name;
        // Links are tested first because is_regular_file follows them and would report the target
        // instead.
        if (std::filesystem::is_symlink(path)) {
            files[name] = "link to " + std::filesystem::read_symlink(path).string();
        } else if (std::filesystem::is_regular_file(path)) {
            files[name] = digest(directory.read(name));
        } else {
            files[name] = "not a regular file";
        }
    }
    return files;
}

}  // namespace kavrilo
