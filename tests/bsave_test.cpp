#include "app/fatal.h"
#include "bsave/bsave_header.h"
#include "bsave/safe_output_file.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>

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
        SafeOutputFile output(target);
        output.write(CONTENT);
        EXPECT_EQ(directory.entries().size(), 1U);  // the temporary file
        EXPECT_FALSE(std::filesystem::exists(target));
        output.commit();
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
}

TEST(SafeOutputFile, AnAbandonedRunLeavesTheOldFileAndNoStrayFile)
{
    TemporaryDirectory directory;
    directory.write("OUT.SC8", {9, 9});
    {
        SafeOutputFile output((directory.path() / "OUT.SC8").string());
        output.write(CONTENT);
    }
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"OUT.SC8"});
    EXPECT_EQ(directory.read("OUT.SC8"), (std::vector<std::uint8_t>{9, 9}));
}

TEST(SafeOutputFile, ReplacesAnExistingFileWhole)
{
    TemporaryDirectory directory;
    directory.write("OUT.SC8", std::vector<std::uint8_t>(100, 7));
    SafeOutputFile output((directory.path() / "OUT.SC8").string());
    output.write(CONTENT);
    output.commit();
    EXPECT_EQ(directory.read("OUT.SC8"), CONTENT);
}

std::string failureOf(const std::string& target, bool commit)
{
    try {
        SafeOutputFile output(target);
        output.write(CONTENT);
        if (commit) {
            output.commit();
        }
    } catch (const ProgramExit& exit) {
        return std::string(exit.text());
    }
    return "";
}

TEST(SafeOutputFile, ReportsWhatCannotBeWritten)
{
    TemporaryDirectory directory;
    EXPECT_EQ(failureOf((directory.path() / "missing" / "OUT.SC8").string(), false), "File write error.");
    EXPECT_EQ(failureOf(directory.path().string(), false), "File write error.");
    EXPECT_EQ(failureOf("/dev/full", true), "File write error.");
    EXPECT_EQ(failureOf("/dev/null", true), "");  // a device is written in place, not replaced
    EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
    EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
