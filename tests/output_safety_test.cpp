// What happens to a user's files when either program writes its output: no picture is ever
// written over, a replaced file keeps what the user set on it, links stay links, and no death of
// the run leaves anything but the directory as it was or the complete output. Each check compares
// the digests of every file in the directory before and after the run.
#include "support/bmp_builder.h"
#include "support/picture_writers.h"
#include "support/png_read_back.h"
#include "support/program_run.h"
#include "view/run_view.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

ProgramResult run(const std::string& executable, const TemporaryDirectory& directory,
                  const std::vector<std::string>& arguments, ProgramOptions options = {})
{
    options.workingDirectory = directory.path();
    return runProgram(executable, arguments, options);
}

// A command as a user types it in the directory, with both programs on the PATH.
ProgramResult typed(const TemporaryDirectory& directory, const std::string& command)
{
    const std::string path = std::filesystem::path(KAVRILO_EXECUTABLE).parent_path().string() + ":" +
                             std::filesystem::path(KAVRILO_VIEW_EXECUTABLE).parent_path().string();
    return run("/bin/sh", directory, {"-c", "PATH='" + path + "':\"$PATH\"; " + command});
}

Bytes pngPicture(std::uint32_t width, std::uint32_t height)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    for (std::uint32_t index = 0; index < width * height * 3; ++index) {
        picture.samples.push_back(static_cast<std::uint16_t>(index * 7 % 256));
    }
    return writePng(picture);
}

Bytes jpegPicture(std::uint32_t width, std::uint32_t height, bool progressive)
{
    JpegPicture picture;
    picture.width = width;
    picture.height = height;
    picture.progressive = progressive;
    picture.samples.resize(std::size_t{width} * height * 3);
    for (std::size_t index = 0; index < picture.samples.size(); ++index) {
        picture.samples[index] = static_cast<std::uint8_t>(index * 13 % 251);
    }
    return writeJpeg(picture);
}

// Any picture will do; one coloured pixel tells its screen file from an empty one.
Bytes bmpPicture()
{
    return BmpBuilder(16, 8, 24).pixel(3, 2, Colour{200, 100, 50}).bytes();
}

// The screen file that bmpPicture converts to with the default options.
Bytes screenFileOfBmpPicture()
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    EXPECT_EQ(run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}).status, 0);
    return directory.read("PIC.SC8");
}

std::string asText(const Bytes& bytes) { return {bytes.begin(), bytes.end()}; }

Bytes bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

struct stat statusOf(const std::filesystem::path& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(DataLoss, TheManualPagesWorkflowKeepsThePicture)
{
    TemporaryDirectory directory;
    directory.write("photo.png", pngPicture(40, 30));
    const Snapshot before = snapshot(directory);
    for (int time = 1; time <= 2; ++time) {  // the second time replaces both outputs
        const ProgramResult result = typed(directory, "kavrilo photo.png && kavrilo-view photo.SC8");
        ASSERT_EQ(result.status, 0) << result.output;
        const Snapshot after = snapshot(directory);
        EXPECT_EQ(after.at("photo.png"), before.at("photo.png")) << "the source picture was written over";
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{"photo.SC8", "photo.SC8.png", "photo.png"}));
        const ReadBackPng preview = readBackPng(directory.read("photo.SC8.png"));
        ASSERT_TRUE(preview.valid) << preview.problem;
        EXPECT_EQ(preview.width, 256U);
    }
}

TEST(DataLoss, AGlobOfThreePicturesTouchesNone)
{
    TemporaryDirectory directory;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        directory.write(name, pngPicture(8, 8));
    }
    const Snapshot before = snapshot(directory);
    const ProgramResult result = typed(directory, "kavrilo /M3 *.png");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Too many file names.\n");
    EXPECT_EQ(snapshot(directory), before);
}

// Files that begin like a picture of each form that the converter reads.
std::vector<std::pair<std::string, Bytes>> pictures()
{
    return {
        {"BMP", bmpPicture()},
        {"PNG", pngPicture(4, 4)},
        {"JPEG", jpegPicture(8, 8, false)},
        {"GIF87a", bytesOf("GIF87a\x01\x00\x01\x00")},
        {"GIF89a", bytesOf("GIF89a\x01\x00\x01\x00")},
        {"WebP", bytesOf(std::string_view("RIFF\x1a\0\0\0WEBPVP8L", 16))},
    };
}

TEST(NoPicture, IsWrittenOverByTheConverter)
{
    for (const auto& [form, picture] : pictures()) {
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{"PIC.BMP", "OUT.SC8"}, {"PIC.BMP"}}) {
            TemporaryDirectory directory;
            directory.write("PIC.BMP", bmpPicture());
            directory.write(arguments.size() == 2 ? "OUT.SC8" : "PIC.SC8", picture);
            const Snapshot before = snapshot(directory);
            const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, arguments);
            EXPECT_EQ(result.status, 1) << form;
            EXPECT_EQ(result.output, "Output file is a picture.\n") << form;
            EXPECT_EQ(snapshot(directory), before) << form;
        }
    }
}

TEST(NoPicture, ButAnyOtherFileIsReplacedByTheConverter)
{
    const Bytes screen = screenFileOfBmpPicture();
    const std::pair<std::string, Bytes> others[] = {
        {"Empty", {}},
        {"Text", bytesOf("notes\n")},
        {"EarlierScreenFile", Bytes(screen.begin(), screen.begin() + 300)},
        {"RiffButNotWebP", bytesOf(std::string_view("RIFF\x1a\0\0\0WAVEfmt ", 16))},
        {"ShorterThanASignature", bytesOf("GIF8")},
    };
    for (const auto& [name, existing] : others) {
        TemporaryDirectory directory;
        directory.write("PIC.BMP", bmpPicture());
        directory.write("PIC.SC8", existing);
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"});
        EXPECT_EQ(result.status, 0) << name << ": " << result.output;
        EXPECT_EQ(directory.read("PIC.SC8"), screen) << name;
    }
}

TEST(NoPicture, IsWrittenOverByThePreviewerWhichReplacesOnlyAPng)
{
    const Bytes screen = screenFileOfBmpPicture();
    std::vector<std::pair<std::string, Bytes>> refused = pictures();
    refused.erase(refused.begin() + 1);  // the PNG
    refused.emplace_back("Text", bytesOf("notes\n"));
    for (const auto& [name, existing] : refused) {
        TemporaryDirectory directory;
        directory.write("PIC.SC8", screen);
        directory.write("OUT", existing);
        const Snapshot before = snapshot(directory);
        EXPECT_EQ(run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8", "OUT"}).status, 1) << name;
        EXPECT_EQ(snapshot(directory), before) << name;
    }
    for (const Bytes& existing : {pngPicture(4, 4), Bytes{}}) {
        TemporaryDirectory directory;
        directory.write("PIC.SC8", screen);
        directory.write("OUT", existing);
        EXPECT_EQ(run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8", "OUT"}).status, 0);
        const ReadBackPng preview = readBackPng(directory.read("OUT"));
        EXPECT_TRUE(preview.valid) << preview.problem;
    }

    TemporaryDirectory directory;
    directory.write("PIC.SC8", screen);
    const std::string notes = (directory.path() / "notes.txt").string();
    directory.write("notes.txt", bytesOf("notes\n"));
    const std::string input = (directory.path() / "PIC.SC8").string();
    const char* argv[] = {"kavrilo-view", input.c_str(), notes.c_str()};
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_EQ(runKavriloView(3, argv, output, errors), 1);
    EXPECT_EQ(errors.str(), "kavrilo-view: " + notes + ": the file exists and is not a PNG, so it is not replaced\n");
}

TEST(Replacing, KeepsThePermissionBitsAndTheOwner)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("PIC.SC8", bytesOf("old"));
    const std::filesystem::path screen = directory.path() / "PIC.SC8";
    ASSERT_EQ(::chmod(screen.c_str(), 0600), 0);
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}).status, 0);
    EXPECT_EQ(statusOf(screen).st_mode & 07777, 0600U);
    EXPECT_EQ(directory.read("PIC.SC8"), screenFileOfBmpPicture());

    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged run can replace another user's file and keep its owner";
    }
    directory.write("PIC.SC8.png", pngPicture(2, 2));
    const std::filesystem::path preview = directory.path() / "PIC.SC8.png";
    for (const std::filesystem::path& file : {screen, preview}) {
        ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
        ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    }
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}).status, 0);
    ASSERT_EQ(run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8"}).status, 0);
    for (const std::filesystem::path& file : {screen, preview}) {
        const struct stat status = statusOf(file);
        EXPECT_EQ(status.st_uid, 65534U) << file;
        EXPECT_EQ(status.st_gid, 65534U) << file;
        EXPECT_EQ(status.st_mode & 07777, 0640U) << file;
    }
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8", "PIC.SC8.png"}));
}

// Runs that test permissions are made as a user whom they stop: as root, whom none does, as
// nobody, with a copy of the converter where nobody can reach it; else as oneself.
class Unprivileged {
public:
    Unprivileged()
    {
        if (::geteuid() != 0) {
            return;
        }
        user_ = 65534;
        std::filesystem::permissions(tools_.path(), std::filesystem::perms(0755));
        converter_ = tools_.path() / "kavrilo";
        std::filesystem::copy_file(KAVRILO_EXECUTABLE, converter_);
    }

    ProgramResult convert(const TemporaryDirectory& directory, const std::vector<std::string>& arguments) const
    {
        return run(converter_.string(), directory, arguments, {.user = user_});
    }

    // Gives the file to the user that the runs are made as.
    void own(const std::filesystem::path& path) const
    {
        if (user_) {
            ASSERT_EQ(::chown(path.c_str(), *user_, *user_), 0);
        }
    }

private:
    std::optional<uid_t> user_;
    TemporaryDirectory tools_;
    std::filesystem::path converter_ = KAVRILO_EXECUTABLE;
};

TEST(Replacing, RefusesAFileThatTheUserCannotWrite)
{
    const Unprivileged unprivileged;
    TemporaryDirectory directory;
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0777));
    directory.write("PIC.BMP", bmpPicture());
    directory.write("PIC.SC8", bytesOf("old"));
    unprivileged.own(directory.path() / "PIC.SC8");
    ASSERT_EQ(::chmod((directory.path() / "PIC.SC8").c_str(), 0444), 0);
    const Snapshot before = snapshot(directory);
    const ProgramResult result = unprivileged.convert(directory, {"PIC.BMP"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "File write error.\n");
    EXPECT_EQ(snapshot(directory), before);
}

TEST(Replacing, WritesInPlaceWhereTheDirectoryIsNotWritableButTheFileIs)
{
    const Unprivileged unprivileged;
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("PIC.SC8", Bytes(100000, 'o'));
    unprivileged.own(directory.path() / "PIC.SC8");
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0555));
    const ino_t inode = statusOf(directory.path() / "PIC.SC8").st_ino;

    const ProgramResult result = unprivileged.convert(directory, {"PIC.BMP"});
    const ProgramResult newFile = unprivileged.convert(directory, {"PIC.BMP", "NEW.SC8"});
    std::filesystem::permissions(directory.path(), std::filesystem::perms(0755));

    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(directory.read("PIC.SC8"), screenFileOfBmpPicture());
    EXPECT_EQ(statusOf(directory.path() / "PIC.SC8").st_ino, inode);
    EXPECT_EQ(newFile.output, "File write error.\n");
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8"}));
}

TEST(SymbolicLinks, AreWrittenThroughAndStayLinks)
{
    TemporaryDirectory directory;
    std::filesystem::create_directory(directory.path() / "keep");
    directory.write("PIC.BMP", bmpPicture());
    directory.write("keep/target.SC8", bytesOf("old"));
    std::filesystem::create_symlink("keep/target.SC8", directory.path() / "PIC.SC8");
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}).status, 0);
    EXPECT_TRUE(std::filesystem::is_symlink(directory.path() / "PIC.SC8"));
    EXPECT_EQ(std::filesystem::read_symlink(directory.path() / "PIC.SC8"), "keep/target.SC8");
    EXPECT_EQ(directory.read("keep/target.SC8"), screenFileOfBmpPicture());
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8", "keep"}));
}

TEST(SymbolicLinks, DevStdoutIsTheStandardOutputWhateverItIs)
{
    const Bytes screen = screenFileOfBmpPicture();
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("PIC.SC8", screen);
    const Snapshot before = snapshot(directory);

    const ProgramResult piped = run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP", "/dev/stdout"});
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.output, asText(screen));
    const ProgramResult preview = run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8", "/dev/stdout"});
    EXPECT_EQ(preview.status, 0);
    EXPECT_TRUE(readBackPng(bytesOf(preview.output)).valid);
    EXPECT_EQ(snapshot(directory), before);

    // Redirected to a file, which is then the one written.
    const ProgramResult redirected = typed(directory, "kavrilo PIC.BMP /dev/stdout > OUT.SC8");
    EXPECT_EQ(redirected.status, 0) << redirected.output;
    EXPECT_EQ(directory.read("OUT.SC8"), screen);
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OUT.SC8", "PIC.BMP", "PIC.SC8"}));
}

// 16383 x 8192 pixels at 8 bits in runs of 255: a conversion of a good part of a second from a
// file of 1 MB.
Bytes longConversionPicture()
{
    constexpr std::uint32_t WIDTH = 16383;
    constexpr std::uint32_t HEIGHT = 8192;
    Bytes row;
    std::uint8_t colour = 0;
    for (std::uint32_t left = WIDTH; left > 0; colour ^= 1) {
        const auto run = static_cast<std::uint8_t>(std::min<std::uint32_t>(left, 255));
        row.insert(row.end(), {run, colour});
        left -= run;
    }
    row.insert(row.end(), {0, 0});  // end of line
    Bytes stream;
    for (std::uint32_t y = 0; y < HEIGHT; ++y) {
        stream.insert(stream.end(), row.begin(), row.end());
    }
    stream.insert(stream.end(), {0, 1});  // end of picture
    Bytes bmp = withRleStream(BmpBuilder(1, 1, 8).colour(1, Colour{255, 255, 255}).bytes(), stream);
    put32le(bmp, 18, WIDTH);
    put32le(bmp, 22, HEIGHT);
    return bmp;
}

TEST(Death, BySigkillAtAnyMomentLeavesTheDirectoryAsItWasOrTheCompleteOutput)
{
    TemporaryDirectory reference;
    reference.write("PIC.BMP", longConversionPicture());
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, reference, {"/M2", "PIC.BMP"}).status, 0);
    const auto duration = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    const std::string complete = digest(reference.read("PIC.SC8"));

    const unsigned seed = std::random_device{}();
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::int64_t> moment(0, duration.count() * 11 / 10);
    int killed = 0;
    for (int trial = 0; trial < 8; ++trial) {
        TemporaryDirectory directory;
        std::filesystem::copy_file(reference.path() / "PIC.BMP", directory.path() / "PIC.BMP");
        if (trial % 2 == 1) {
            directory.write("PIC.SC8", bytesOf("an earlier output"));
        }
        const Snapshot before = snapshot(directory);
        const std::chrono::microseconds delay(moment(random));
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"/M2", "PIC.BMP"}, {.killAfter = delay});
        Snapshot finished = before;
        finished["PIC.SC8"] = complete;
        const Snapshot after = snapshot(directory);
        EXPECT_TRUE(after == before || after == finished)
            << "killed after " << delay.count() << " us of " << duration.count() << " (seed " << seed << ")";
        killed += result.signal == SIGKILL ? 1 : 0;
    }
    EXPECT_GT(killed, 0) << "seed " << seed;
}

// AddressSanitizer reserves terabytes of address space, so no address-space limit lets it start.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
constexpr bool ADDRESS_SANITIZER = __has_feature(address_sanitizer);
#else
constexpr bool ADDRESS_SANITIZER = false;
#endif

// The least address-space limit, in steps of 32 KiB, under which the converter's own code runs:
// below it the dynamic loader cannot map the libraries and stops the program (status 127), or,
// where even the loader does not fit beside the program, crashes before the program's first
// instruction.
std::uint64_t startUpLimit()
{
    TemporaryDirectory directory;
    for (std::uint64_t limit = 1 << 20; limit <= std::uint64_t{1} << 30; limit += 32 << 10) {
        const ProgramOptions limited{.addressSpaceLimit = limit, .errorsDiscarded = true};
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"--version"}, limited);
        if (result.status != 127 && result.signal == 0) {
            return limit;
        }
    }
    return 0;
}

TEST(AllocationFailure, UnderAnyAddressSpaceLimitEndsInOneLineOrTheCompleteOutput)
{
    if (ADDRESS_SANITIZER) {
        GTEST_SKIP() << "under AddressSanitizer";
    }
    const std::uint64_t startUp = startUpLimit();
    ASSERT_NE(startUp, 0U);
    TemporaryDirectory directory;
    directory.write("PIC.BMP", BmpBuilder(5461, 300, 24).bytes());
    const Snapshot before = snapshot(directory);
    // From the least limit under which the program starts, each allocation of the run, from the
    // first one on, fails at some step, until the run has all it needs.
    int refused = 0;
    int convertedInARow = 0;
    for (std::uint64_t limit = startUp; convertedInARow < 16 && limit < startUp + (64 << 20); limit += 32 << 10) {
        const ProgramResult result =
            run(KAVRILO_EXECUTABLE, directory, {"/M2", "PIC.BMP"}, {.addressSpaceLimit = limit, .errorsDiscarded = true});
        ASSERT_EQ(result.signal, 0) << "limit " << limit;
        if (result.status == 0) {
            EXPECT_EQ(result.output, "") << "limit " << limit;
            EXPECT_EQ(directory.read("PIC.SC8").size(), 7U + 212 * 256) << "limit " << limit;
            std::filesystem::remove(directory.path() / "PIC.SC8");
            ++convertedInARow;
        } else {
            EXPECT_EQ(result.status, 1) << "limit " << limit;
            EXPECT_EQ(result.output, "Not enough memory.\n") << "limit " << limit;
            EXPECT_EQ(snapshot(directory), before) << "limit " << limit;
            ++refused;
            convertedInARow = 0;
        }
    }
    EXPECT_GT(refused, 0);
    EXPECT_EQ(convertedInARow, 16);
}

TEST(AllocationFailure, OfLibjpegEndsWithNotEnoughMemory)
{
    if (ADDRESS_SANITIZER) {
        GTEST_SKIP() << "under AddressSanitizer";
    }
    // A progressive picture is gathered whole: 2000 x 2000 pixels need 12 MB of coefficients.
    TemporaryDirectory directory;
    directory.write("PIC.JPG", jpegPicture(2000, 2000, true));
    const Snapshot before = snapshot(directory);
    const ProgramResult result =
        run(KAVRILO_EXECUTABLE, directory, {"/M2", "PIC.JPG"}, {.addressSpaceLimit = startUpLimit() + (4 << 20)});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.output, "Not enough memory.\n");
    EXPECT_EQ(snapshot(directory), before);
    EXPECT_EQ(run(KAVRILO_EXECUTABLE, directory, {"/M2", "PIC.JPG"}).status, 0);
}

}  // namespace
