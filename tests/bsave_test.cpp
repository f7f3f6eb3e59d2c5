#include "core/bsave_header.h"
#include "io/safe_output_file.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

using namespace kavrilo;

namespace {

TEST(BsaveHeader, CountsEveryLineInTheEndAddress)
{
    using Header = std::array<std::uint8_t, BSAVE_HEADER_BYTES>;
    EXPECT_EQ(bsaveHeader(212), (Header{0xFE, 0, 0, 0xFF, 0xD3, 0, 0}));
    EXPECT_EQ(bsaveHeader(200), (Header{0xFE, 0, 0, 0xFF, 0xC7, 0, 0}));
    EXPECT_EQ(bsaveHeader(188), (Header{0xFE, 0, 0, 0xFF, 0xBB, 0, 0}));
    EXPECT_EQ(bsaveHeader(1), (Header{0xFE, 0, 0, 0xFF, 0x00, 0, 0}));
}

const std::vector<std::uint8_t> CONTENT{1, 2, 3};

TEST(SafeOutputFile, AppearsOnlyWhenCommitted)
{
    TemporaryDirectory directory;
    const std::string target = (directory.path() / "OUT.SC8").string();
    {
        const auto output = SafeOutputFile::create(target);
        ASSERT_TRUE(output);
        EXPECT_EQ(directory.entries().size(), 1U);  // the temporary file
        EXPECT_FALSE(std::filesystem::exists(target));
        EXPECT_TRUE(output->commit(CONTENT));
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
}

TEST(SafeOutputFile, AnAbandonedRunLeavesTheOldFileAndNoStrayFile)
{
    TemporaryDirectory directory;
    directory.write("OUT.SC8", {9, 9});
    {
        const auto output = SafeOutputFile::create((directory.path() / "OUT.SC8").string());
        ASSERT_TRUE(output);
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), (std::vector<std::uint8_t>{9, 9}));
}

TEST(SafeOutputFile, ReplacesAnExistingFileWhole)
{
    TemporaryDirectory directory;
    directory.write("OUT.SC8", std::vector<std::uint8_t>(100, 7));
    const auto output = SafeOutputFile::create((directory.path() / "OUT.SC8").string());
    ASSERT_TRUE(output);
    EXPECT_TRUE(output->commit(CONTENT));
    EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
}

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
    EXPECT_EQ(outcomeOf((directory.path() / "missing" / "OUT.SC8").string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf(directory.path().string()), Outcome::CannotCreate);
    EXPECT_EQ(outcomeOf("/dev/full"), Outcome::CannotCommit);
    EXPECT_EQ(outcomeOf("/dev/null"), Outcome::Written);  // a device is written in place, not replaced
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
