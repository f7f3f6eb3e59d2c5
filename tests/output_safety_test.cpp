// What happens to a user's files when either program writes its output: only a file that the
// program itself wrote is replaced, a replaced file keeps what the user set on it, links stay
// links, the standard output is written where it stands, and no death of
// the run leaves anything but the directory as it was or the complete output. Each check compares
// the digests of every file in the directory before and after the run.
#include "core/messages.h"
#include "support/bmp_builder.h"
#include "support/picture_writers.h"
#include "support/png_read_back.h"
#include "support/program_run.h"
#include "view/run_view.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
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

// A file of that size that the converter may replace: it begins as every BSAVE file does.
Bytes earlierScreenFile(std::size_t size = 4)
{
    Bytes bytes(size, 'o');
    bytes[0] = 0xFE;
    return bytes;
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

// Files that neither program wrote: pictures of the forms the converter reads and of others, and
// the user's other files.
std::vector<std::pair<std::string, Bytes>> othersFiles()
{
    using namespace std::string_view_literals;
    return {
        {"BMP", bmpPicture()},
        {"PNG", pngPicture(4, 4)},
        {"JPEG", jpegPicture(8, 8, false)},
        {"GIF87a", bytesOf("GIF87a\x01\x00\x01\x00")},
        {"GIF89a", bytesOf("GIF89a\x01\x00\x01\x00")},
        {"WebP", bytesOf("RIFF\x1a\0\0\0WEBPVP8L"sv)},
        {"TiffLittleEndian", bytesOf("II*\0\x08\0\0\0"sv)},
        {"TiffBigEndian", bytesOf("MM\0*\0\0\0\x08"sv)},
        {"Heic", bytesOf("\0\0\0\x18" "ftypheic\0\0\0\0mif1heic"sv)},
        {"Avif", bytesOf("\0\0\0\x1c" "ftypavif\0\0\0\0avifmif1miaf"sv)},
        {"Jpeg2000", bytesOf("\0\0\0\x0cjP  \x0d\x0a\x87\x0a"sv)},
        {"Psd", bytesOf("8BPS\0\x01\0\0\0\0\0\0"sv)},
        {"Ico", bytesOf("\0\0\x01\0\x01\0\x10\x10"sv)},
        {"Tga", bytesOf("\0\0\x02\0\0\0\0\0\0\0\0\0\x10\0\x10\0\x18\0"sv)},
        {"Pcx", bytesOf("\x0a\x05\x01\x08\0\0\0\0"sv)},
        {"Ppm", bytesOf("P6\n4 4\n255\n")},
        {"Pdf", bytesOf("%PDF-1.7\n")},
        {"Text", bytesOf("notes\n")},
        {"RiffButNotWebP", bytesOf("RIFF\x1a\0\0\0WAVEfmt "sv)},
        {"ShorterThanASignature", bytesOf("GIF8")},
    };
}

TEST(OnlyAScreenFile, IsReplacedByTheConverter)
{
    const Bytes screen = screenFileOfBmpPicture();
    for (const auto& [name, existing] : othersFiles()) {
        for (const std::vector<std::string>& arguments : {std::vector<std::string>{"PIC.BMP", "OUT.SC8"}, {"PIC.BMP"}}) {
            TemporaryDirectory directory;
            directory.write("PIC.BMP", bmpPicture());
            directory.write(arguments.size() == 2 ? "OUT.SC8" : "PIC.SC8", existing);
            const Snapshot before = snapshot(directory);
            const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, arguments);
            EXPECT_EQ(result.status, 1) << name;
            EXPECT_EQ(result.output, "Output file exists and is not a screen file.\n") << name;
            EXPECT_EQ(snapshot(directory), before) << name;
        }
    }
    const std::pair<std::string, Bytes> replaced[] = {
        {"Empty", {}},
        {"EarlierScreenFile", Bytes(screen.begin(), screen.begin() + 300)},
        {"JustTheBsaveByte", {0xFE}},
    };
    for (const auto& [name, existing] : replaced) {
        TemporaryDirectory directory;
        directory.write("PIC.BMP", bmpPicture());
        directory.write("PIC.SC8", existing);
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"});
        EXPECT_EQ(result.status, 0) << name << ": " << result.output;
        EXPECT_EQ(directory.read("PIC.SC8"), screen) << name;
    }
}

TEST(OnlyScreenFiles, AreReplacedByAnInterlacedPairAndThePairComesWholeOrNotAtAll)
{
    // Another's file in the place of either page: neither page is written.
    for (const char* refusedPage : {"PIC.S50", "PIC.S51"}) {
        TemporaryDirectory directory;
        directory.write("PIC.BMP", bmpPicture());
        directory.write(refusedPage, pngPicture(4, 4));
        const Snapshot before = snapshot(directory);
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"--screen", "5", "--lines", "424", "PIC.BMP"});
        EXPECT_EQ(result.status, 1) << refusedPage;
        EXPECT_EQ(result.output, "Output file exists and is not a screen file.\n") << refusedPage;
        EXPECT_EQ(snapshot(directory), before) << refusedPage;
    }
    // Earlier pages of ours are replaced, both.
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("OUT.S70", earlierScreenFile());
    directory.write("OUT.S71", earlierScreenFile());
    const ProgramResult result =
        run(KAVRILO_EXECUTABLE, directory, {"--screen", "7", "--lines", "424", "PIC.BMP", "OUT.SC7"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OUT.S70", "OUT.S71", "PIC.BMP"}));
    EXPECT_NE(directory.read("OUT.S70"), earlierScreenFile());
    EXPECT_NE(directory.read("OUT.S71"), earlierScreenFile());
}

// The preview that kavrilo-view writes of the screen file of bmpPicture.
Bytes previewOfBmpPicture()
{
    TemporaryDirectory directory;
    directory.write("PIC.SC8", screenFileOfBmpPicture());
    EXPECT_EQ(run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8"}).status, 0);
    return directory.read("PIC.SC8.png");
}

TEST(OnlyAPreview, IsReplacedByThePreviewer)
{
    const Bytes screen = screenFileOfBmpPicture();
    std::vector<std::pair<std::string, Bytes>> refused = othersFiles();
    refused.emplace_back("ScreenFile", screen);
    for (const auto& [name, existing] : refused) {
        TemporaryDirectory directory;
        directory.write("PIC.SC8", screen);
        directory.write("OUT", existing);
        const Snapshot before = snapshot(directory);
        const ProgramResult result = run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8", "OUT"});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(snapshot(directory), before) << name;
    }
    for (const Bytes& existing : {previewOfBmpPicture(), Bytes{}}) {
        TemporaryDirectory directory;
        directory.write("PIC.SC8", screen);
        directory.write("OUT", existing);
        EXPECT_EQ(run(KAVRILO_VIEW_EXECUTABLE, directory, {"PIC.SC8", "OUT"}).status, 0);
        const ReadBackPng preview = readBackPng(directory.read("OUT"));
        EXPECT_TRUE(preview.valid) << preview.problem;
    }

    // The photo that the screen file was made from, named as the output: the manual page's own
    // example with its names turned round.
    TemporaryDirectory directory;
    directory.write("photo.png", pngPicture(40, 30));
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, directory, {"photo.png"}).status, 0);
    const Snapshot before = snapshot(directory);
    const std::string photo = (directory.path() / "photo.png").string();
    const std::string input = (directory.path() / "photo.SC8").string();
    const char* argv[] = {"kavrilo-view", input.c_str(), photo.c_str()};
    std::ostringstream output;
    std::ostringstream errors;
    EXPECT_EQ(runKavriloView(3, argv, output, errors), 1);
    EXPECT_EQ(errors.str(),
              "kavrilo-view: " + photo + ": the file exists and is not a preview of kavrilo-view, so it is not replaced\n");
    EXPECT_EQ(snapshot(directory), before);
}

TEST(Replacing, KeepsThePermissionBitsAndTheOwner)
{
    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    directory.write("PIC.SC8", earlierScreenFile());
    const std::filesystem::path screen = directory.path() / "PIC.SC8";
    ASSERT_EQ(::chmod(screen.c_str(), 0600), 0);
    ASSERT_EQ(run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}).status, 0);
    EXPECT_EQ(statusOf(screen).st_mode & 07777, 0600U);
    EXPECT_EQ(directory.read("PIC.SC8"), screenFileOfBmpPicture());

    if (::geteuid() != 0) {
        GTEST_SKIP() << "only a privileged run can replace another user's file and keep its owner";
    }
    directory.write("PIC.SC8.png", previewOfBmpPicture());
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
    directory.write("PIC.SC8", earlierScreenFile());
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
    directory.write("PIC.SC8", earlierScreenFile(100000));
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
    directory.write("keep/target.SC8", earlierScreenFile());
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

// The standard output, written where it stands: after what the shell or an earlier command wrote
// there, and in append mode at the end; with /D1 the progress goes to standard error instead.
TEST(StandardOutput, IsWrittenAsTheDescriptorItIs)
{
    const Bytes screen = screenFileOfBmpPicture();
    const Bytes preview = previewOfBmpPicture();
    const auto after = [](std::string_view before, const Bytes& written) {
        Bytes bytes = bytesOf(before);
        bytes.insert(bytes.end(), written.begin(), written.end());
        return bytes;
    };
    const std::pair<std::string, Bytes> cases[] = {
        {"printf 'notes\\n' > OUT; kavrilo PIC.BMP /dev/stdout >> OUT", after("notes\n", screen)},
        {"{ echo a; kavrilo PIC.BMP /dev/stdout; } > OUT", after("a\n", screen)},
        {"{ echo a; kavrilo PIC.BMP /dev/fd/1; } > OUT", after("a\n", screen)},
        {"{ echo a; kavrilo PIC.BMP /proc/self/fd/1; } > OUT", after("a\n", screen)},
        {"kavrilo /D1 PIC.BMP /dev/stdout 2> /dev/null | cat > OUT", screen},
        {"{ echo a; kavrilo /D1 PIC.BMP /dev/stdout 2> /dev/null; } > OUT", after("a\n", screen)},
        // Not a name of the standard output, but the pipe that it is.
        {"kavrilo /D1 PIC.BMP /dev/fd/3 3>&1 2> /dev/null | cat > OUT", screen},
        {"printf 'notes\\n' > OUT; kavrilo-view PIC.SC8 /dev/stdout >> OUT", after("notes\n", preview)},
        {"{ echo a; kavrilo-view PIC.SC8 /dev/stdout; } > OUT", after("a\n", preview)},
    };
    for (const auto& [command, expected] : cases) {
        TemporaryDirectory directory;
        directory.write("PIC.BMP", bmpPicture());
        directory.write("PIC.SC8", screen);
        const ProgramResult result = typed(directory, command);
        EXPECT_EQ(result.status, 0) << command << ": " << result.output;
        EXPECT_EQ(directory.read("OUT"), expected) << command;
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{"OUT", "PIC.BMP", "PIC.SC8"})) << command;
    }

    TemporaryDirectory directory;
    directory.write("PIC.BMP", bmpPicture());
    std::string progress;
    for (int line = 1; line <= 8; ++line) {
        progress += progressText(line, 8);
    }
    const ProgramResult result = typed(directory, "kavrilo /D1 PIC.BMP /dev/stdout 2>&1 > /dev/null");
    EXPECT_EQ(result.output, progress);
}

// A file system without modes (FAT) refuses to set them: the file is written without them, as cp
// writes it; any other failure of the call fails the run and keeps the old file. (EOPNOTSUPP is
// ENOTSUP on Linux.)
TEST(Replacing, TakesAModeThatTheFileSystemRefusesForAModeNotKept)
{
    const Bytes screen = screenFileOfBmpPicture();
    const std::pair<int, bool> cases[] = {{EPERM, true}, {ENOTSUP, true}, {EIO, false}};
    for (const auto& [error, written] : cases) {
        TemporaryDirectory directory;
        directory.write("PIC.BMP", bmpPicture());
        directory.write("PIC.SC8", Bytes(screen.begin(), screen.begin() + 100));
        const Snapshot before = snapshot(directory);
        const ProgramResult result = run(KAVRILO_EXECUTABLE, directory, {"PIC.BMP"}, {.modeChangeRefused = error});
        if (written) {
            EXPECT_EQ(result.status, 0) << error << ": " << result.output;
            EXPECT_EQ(directory.read("PIC.SC8"), screen) << error;
        } else {
            EXPECT_EQ(result.output, "File write error.\n") << error;
            EXPECT_EQ(snapshot(directory), before) << error;
        }
        EXPECT_EQ(directory.entries(), (std::vector<std::string>{"PIC.BMP", "PIC.SC8"})) << error;
    }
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
            directory.write("PIC.SC8", earlierScreenFile(300));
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
