// The safe output file on its own, with both kinds of temporary file: the unnamed one of every
// file system that has it, and the named one that the others get.
#include "io/safe_output_file.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <climits>
#include <csignal>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;
using Temporary = SafeOutputFile::Temporary;

// Differs from each old content that the tests below write first, so a read back tells a replaced
// file from one left alone.
const Bytes CONTENT{1, 2, 3};

// The permission bits with setuid, setgid and sticky, without the file type. A symbolic link is
// followed, so this is the mode of the file it leads to. If stat fails, the expectation is
// recorded and the result is 0, as the struct starts zeroed.
mode_t modeOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status.st_mode & 07777;
}

mode_t currentUmask()
{
    // The mask can only be read by setting another, so it is set to 0 and put straight back. It
    // belongs to the whole process: a file made by another thread in between would get no mask.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// Runs each TEST_P once for each kind of temporary file. The tests make their outputs through
// create(), which passes the kind on; a test that calls SafeOutputFile::create itself would not
// follow the parameter.
class SafeOutputFileWith : public testing::TestWithParam<Temporary> {
protected:
    std::unique_ptr<SafeOutputFile> create(const std::filesystem::path& target) const
    {
        return SafeOutputFile::create(target.string(), GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(BothTemporaries, SafeOutputFileWith, testing::Values(Temporary::Unnamed, Temporary::Named),
                         [](const testing::TestParamInfo<Temporary>& info) {
                             return info.param == Temporary::Unnamed ? "Unnamed" : "Named";
                         });

TEST_P(SafeOutputFileWith, AppearsOnlyWhenCommitted)
{
    TemporaryDirectory directory;
    {
        const auto output = create(directory.path() / "OUT.SC8");
        ASSERT_TRUE(output);
        // Listed while the output is open and not yet committed: the target's name must not be
        // there, and a named temporary file must be the one entry.
        const std::vector<std::string> before = directory.entries();
        if (GetParam() == Temporary::Unnamed) {
            EXPECT_TRUE(before.empty());
        } else {
            ASSERT_EQ(before.size(), 1U);
            EXPECT_TRUE(before[0].starts_with(".kavrilo-")) << before[0];
        }
        EXPECT_TRUE(output->replacedStart().empty());
        EXPECT_TRUE(output->commit(CONTENT));
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
    // A file that replaces nothing gets the mode of any newly made file: with a umask of 022, 0666
    // becomes 0644.
    EXPECT_EQ(modeOf(directory.path() / "OUT.SC8"), 0666 & ~currentUmask());
}

TEST_P(SafeOutputFileWith, AnAbandonedRunLeavesTheOldFileAndNoStrayFile)
{
    TemporaryDirectory directory;
    directory.write("OUT.SC8", {9, 9});
    {
        // The inner block ends without a commit, so the output's destructor has run before the
        // directory is looked at.
        const auto output = create(directory.path() / "OUT.SC8");
        ASSERT_TRUE(output);
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), (Bytes{9, 9}));
}

TEST_P(SafeOutputFileWith, ReplacesAnExistingFileWholeWithItsPermissionBits)
{
    // With a umask of 022 a new file would have 0644, which is none of these, so a mode that was
    // not carried over shows. 02755 adds the setgid bit to the check.
    for (const mode_t mode : {0600, 0640, 0754, 0604, 02755}) {
        TemporaryDirectory directory;
        // Much longer than the three new bytes, so that a file written over without being cut
        // short would keep a tail of sevens and fail the comparison.
        directory.write("OUT.SC8", Bytes(10000, 7));
        ASSERT_EQ(::chmod((directory.path() / "OUT.SC8").c_str(), mode), 0);
        const auto output = create(directory.path() / "OUT.SC8");
        ASSERT_TRUE(output);
        EXPECT_TRUE(output->commit(CONTENT));
        EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
        EXPECT_EQ(modeOf(directory.path() / "OUT.SC8"), mode) << std::oct << mode;
        // The output is still alive here, so the temporary file must be gone through the commit
        // itself and not through the destructor.
        EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    }
}

TEST_P(SafeOutputFileWith, ShowsTheStartOfTheFileThatItWouldReplace)
{
    // Longer than the start that is kept, with neighbouring bytes different, so that both a wrong
    // length and a wrong offset show.
    Bytes longer(SafeOutputFile::START_BYTES + 24);
    for (std::size_t index = 0; index < longer.size(); ++index) {
        longer[index] = static_cast<std::uint8_t>(index + 1);
    }
    // An empty file shows an empty start, a file shorter than START_BYTES shows all of itself, and
    // a longer one is cut at exactly START_BYTES.
    const std::pair<Bytes, Bytes> cases[] = {
        {{}, {}},
        {{5, 6, 7}, {5, 6, 7}},
        {longer, Bytes(longer.begin(), longer.begin() + SafeOutputFile::START_BYTES)},
    };
    for (const auto& [existing, start] : cases) {
        TemporaryDirectory directory;
        directory.write("OUT.SC8", existing);
        const auto output = create(directory.path() / "OUT.SC8");
        ASSERT_TRUE(output);
        const std::span<const std::uint8_t> shown = output->replacedStart();
        EXPECT_EQ(Bytes(shown.begin(), shown.end()), start);
    }
}

// Each case: the links to make (name, where it leads), then the file that the name "OUT.SC8"
// must have written, relative to the directory, and whether it existed.
struct LinkCase {
    std::string name;
    // Made in this order. A leading '@' in where a link leads stands for the temporary directory,
    // whose path is known only when the test runs.
    std::vector<std::pair<std::string, std::string>> links;
    std::string target;
    bool targetExists;
};

TEST_P(SafeOutputFileWith, WritesThroughSymbolicLinksWhichStayLinks)
{
    const LinkCase cases[] = {
        {"Relative", {{"OUT.SC8", "real/target.SC8"}}, "real/target.SC8", true},
        {"Absolute", {{"OUT.SC8", "@/real/target.SC8"}}, "real/target.SC8", true},
        // The second link is read from its own directory, real/.
        {"Chain", {{"OUT.SC8", "real/hop"}, {"real/hop", "target.SC8"}}, "real/target.SC8", true},
        {"UpAndAcross", {{"OUT.SC8", "real/hop"}, {"real/hop", "../other/target.SC8"}}, "other/target.SC8", true},
        {"Dangling", {{"OUT.SC8", "real/new.SC8"}}, "real/new.SC8", false},
    };
    for (const LinkCase& test : cases) {
        TemporaryDirectory directory;
        std::filesystem::create_directory(directory.path() / "real");
        std::filesystem::create_directory(directory.path() / "other");
        if (test.targetExists) {
            directory.write(test.target, {'o', 'l', 'd'});
            // Unlike the 0644 that a umask of 022 gives a new file, so the check below can tell
            // that the mode came from the link's target and not from a fresh file.
            ASSERT_EQ(::chmod((directory.path() / test.target).c_str(), 0604), 0);
        }
        // Copies, since the case is const and leadsTo may be rewritten: in a directory /tmp/x,
        // "@/real/target.SC8" becomes "/tmp/x/real/target.SC8".
        for (auto [name, leadsTo] : test.links) {
            if (leadsTo.starts_with('@')) {
                leadsTo = directory.path().string() + leadsTo.substr(1);
            }
            std::filesystem::create_symlink(leadsTo, directory.path() / name);
        }
        // Taken once the links stand but before the output is created, so the comparison after the
        // commit covers what both steps do.
        const Snapshot links = snapshot(directory);
        const auto output = create(directory.path() / "OUT.SC8");
        ASSERT_TRUE(output) << test.name;
        const std::span<const std::uint8_t> shown = output->replacedStart();
        EXPECT_EQ(Bytes(shown.begin(), shown.end()), (test.targetExists ? Bytes{'o', 'l', 'd'} : Bytes{})) << test.name;
        ASSERT_TRUE(output->commit(CONTENT)) << test.name;

        EXPECT_EQ(snapshot(directory), links) << test.name << ": the links and nothing else at the top";
        EXPECT_EQ(directory.read(test.target), CONTENT) << test.name;
        EXPECT_EQ(modeOf(directory.path() / test.target), test.targetExists ? 0604 : 0666 & ~currentUmask())
            << test.name;
        const std::string targetDirectory = std::filesystem::path(test.target).parent_path().string();
        std::vector<std::string> beside;
        for (const auto& entry : std::filesystem::directory_iterator(directory.path() / targetDirectory)) {
            // In the chained cases real/ holds the link "hop" as well. Links are passed over, so
            // that only the target itself may remain.
            if (!entry.is_symlink()) {
                beside.push_back(entry.path().filename().string());
            }
        }
        EXPECT_EQ(beside, std::vector<std::string>{std::filesystem::path(test.target).filename().string()})
            << test.name << ": no temporary file left beside the target";
    }
}

// The old way made the temporary file's path by adding its name to the directory's, which pushed
// a path this close to the limit over it.
TEST_P(SafeOutputFileWith, TakesANameCloseToThePathLimit)
{
    TemporaryDirectory directory;
    std::filesystem::path deep = directory.path();
    // Each turn adds a slash and 200 letters, and the last one starts below PATH_MAX - 300, so at
    // least 98 characters are left for the name and room - 4 cannot wrap below zero.
    while (deep.string().size() < PATH_MAX - 300) {
        deep /= std::string(200, 'd');
    }
    std::filesystem::create_directories(deep);
    // PATH_MAX counts the terminating null, hence the first 1. With a limit of 4096 and a
    // directory path of 3900, room is 194: 190 letters and ".SC8", and 3900 + 1 + 194 gives the
    // 4095 asserted below.
    const std::size_t room = PATH_MAX - 1 - deep.string().size() - 1;  // the slash before the name
    const std::filesystem::path target = deep / (std::string(room - 4, 'n') + ".SC8");
    ASSERT_EQ(target.string().size(), static_cast<std::size_t>(PATH_MAX - 1));

    for (const Bytes& content : {CONTENT, Bytes{4, 5}}) {  // made, then replaced
        const auto output = create(target);
        ASSERT_TRUE(output);
        ASSERT_TRUE(output->commit(content));
        EXPECT_EQ(directory.read(std::filesystem::relative(target, directory.path()).string()), content);
    }
    // One entry after both rounds: the second replaced the first, and neither left a temporary
    // file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), std::filesystem::directory_iterator()), 1);
}

// Keeps the two moments of failure apart, so a test can require that a bad target is refused at
// creation, before any content is handed over.
enum class Outcome { CannotCreate, CannotCommit, Written };

Outcome outcomeOf(const std::string& target)
{
    const auto output = SafeOutputFile::create(target);
    if (!output) {
        return Outcome::CannotCreate;
    }
    return output->commit(CONTENT) ? Outcome::Written : Outcome::CannotCommit;
}

TEST(SafeOutputFile, ReportsWhatCannotBeWritten)
{
    TemporaryDirectory directory;
    // Two links that lead to each other, so following them never reaches a file.
    std::filesystem::create_symlink("loop-b", directory.path() / "loop-a");
    std::filesystem::create_symlink("loop-a", directory.path() / "loop-b");
    // Unlike the dangling link that is written through above, this one leads into a directory that
    // does not exist, so there is nowhere to make the file.
    std::filesystem::create_symlink("missing/OUT.SC8", directory.path() / "into-nowhere");
    const Snapshot before = snapshot(directory);
    EXPECT_EQ(outcomeOf((directory.path() / "missing" / "OUT.SC8").string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(directory.path().string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(directory.path().string() + "/"), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf((directory.path() / "loop-a").string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf((directory.path() / "into-nowhere").string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(""), Outcome::CannotCreate);
    // This device can be opened, but every write to it fails for lack of space, so the failure
    // comes only with the commit.
    EXPECT_EQ(outcomeOf("/dev/full"), Outcome::CannotCommit);
    EXPECT_EQ(outcomeOf("/dev/null"), Outcome::Written);  // a device is written in place, not replaced
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    // None of the refused targets may leave anything behind in the directory.
    EXPECT_EQ(snapshot(directory), before);
}

TEST(SafeOutputFile, AStoppedRunRemovesItsTemporaryFile)
{
    // A named temporary file, as a file system without unnamed ones gets it, is removed by the
    // handler; an unnamed one never shows.
    for (const auto temporary : {SafeOutputFile::Temporary::Named, SafeOutputFile::Temporary::Unnamed}) {
        for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP, SIGXCPU}) {
            TemporaryDirectory directory;
            // The signal must end a process, so a child takes it. Expectations failing there would
            // not reach the parent, so the child reports through its exit status. It leaves by
            // _exit, which runs no destructors.
            const pid_t child = ::fork();
            if (child == 0) {
                const auto output = SafeOutputFile::create((directory.path() / "OUT.SC8").string(), temporary);
                // Checks that the temporary file is there, or hidden if unnamed, before the
                // signal. Otherwise an empty directory afterwards would prove nothing.
                if (!output || directory.entries().size() != (temporary == SafeOutputFile::Temporary::Named ? 1U : 0U)) {
                    ::_exit(1);
                }
                ::raise(stopSignal);
                ::_exit(0);
            }
            int status = 0;
            ::waitpid(child, &status, 0);
            // The child must die of the very signal it raised. A handler that cleaned up and then
            // exited normally would fail here, as would the child's exits with 1 or 0.
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == stopSignal) << stopSignal;
            EXPECT_TRUE(directory.entries().empty()) << stopSignal;
        }
    }
}

// A pair of outputs: both files or neither.
TEST_P(SafeOutputFileWith, APairAppearsTogether)
{
    TemporaryDirectory directory;
    const auto first = create(directory.path() / "OUT.S50");
    const auto second = create(directory.path() / "OUT.S51");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(SafeOutputFile::commitBoth(*first, CONTENT, *second, Bytes{4, 5}));
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OUT.S50", "OUT.S51"}));
    EXPECT_EQ(directory.read("OUT.S50"), CONTENT);
    EXPECT_EQ(directory.read("OUT.S51"), (Bytes{4, 5}));
}

TEST_P(SafeOutputFileWith, APairWhoseSecondCannotBeNamedLeavesNeither)
{
    // Covers a first file that is new and one that takes the place of an old file.
    for (const bool firstReplaces : {false, true}) {
        TemporaryDirectory directory;
        if (firstReplaces) {
            directory.write("OUT.S50", Bytes{9});
        }
        // Both are created while OUT.S51 is still free, since creating an output on a directory is
        // refused. The obstacle thus appears only between creation and commit.
        const auto first = create(directory.path() / "OUT.S50");
        const auto second = create(directory.path() / "OUT.S51");
        ASSERT_TRUE(first && second);
        // A directory where the second is to be named: neither linking nor renaming can take it.
        std::filesystem::create_directory(directory.path() / "OUT.S51");
        EXPECT_FALSE(SafeOutputFile::commitBoth(*first, CONTENT, *second, CONTENT));
        // The one entry is the directory in the way. In the second round the old OUT.S50 is gone
        // too: it is not brought back once the pair has failed.
        EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.S51"}) << firstReplaces;
    }
}

TEST_P(SafeOutputFileWith, APairOfTwoNamesOfOneFileIsRefused)
{
    TemporaryDirectory directory;
    directory.write("OUT.S50", Bytes{9});
    std::filesystem::create_symlink("OUT.S50", directory.path() / "OUT.S51");
    // Each output can be created by itself; only commitBoth sees the two together, and it must
    // refuse before the old content is touched.
    const auto first = create(directory.path() / "OUT.S50");
    const auto second = create(directory.path() / "OUT.S51");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(SafeOutputFile::commitBoth(*first, CONTENT, *second, CONTENT));
    EXPECT_EQ(directory.read("OUT.S50"), Bytes{9});
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OUT.S50", "OUT.S51"}));
}

TEST(SafeOutputFile, AStoppedRunRemovesTheTemporaryFilesOfAPair)
{
    TemporaryDirectory directory;
    const pid_t child = ::fork();
    if (child == 0) {
        const auto first = SafeOutputFile::create((directory.path() / "OUT.S50").string(), Temporary::Named);
        const auto second = SafeOutputFile::create((directory.path() / "OUT.S51").string(), Temporary::Named);
        // Both temporary files must exist at once before the signal, so that a handler which
        // removed only one of them would leave an entry for the parent to find.
        if (!first || !second || directory.entries().size() != 2) {
            ::_exit(1);
        }
        ::raise(SIGINT);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGINT);
    EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
