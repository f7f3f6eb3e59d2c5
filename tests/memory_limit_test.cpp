// Memory on the real program, under a limit of its address space (prlimit --as): the largest
// pictures of the forms that stream, interlaced ones included, convert within 16 MiB; a picture
// whose decoder would need more than the ceiling is refused before the decoder takes anything;
// and an allocation that fails anywhere ends the run with one line, never with an abort.
#include "support/picture_writers.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// The most memory the streaming forms may take, whatever the size of the picture; the program
// and its libraries, mapped, take about 9 MiB of it.
constexpr std::uint64_t STREAMING_LIMIT = std::uint64_t{16} << 20;

// AddressSanitizer reserves terabytes of address space for its own use, so the limit cannot apply.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool ADDRESS_SPACE_LIMITABLE = false;
#else
constexpr bool ADDRESS_SPACE_LIMITABLE = true;
#endif

ProgramResult runUnderLimit(const TemporaryDirectory& directory, std::uint64_t limit, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words{"--as=" + std::to_string(limit), KAVRILO_EXECUTABLE};
    words.insert(words.end(), arguments.begin(), arguments.end());
    ProgramOptions options;
    options.workingDirectory = directory.path();
    options.timeLimitSeconds = 120;
    return runProgram("/usr/bin/prlimit", words, options);
}

Bytes progressiveJpeg(std::uint16_t width, std::uint16_t height, bool fullChroma)
{
    JpegPicture picture{16, 16, JpegColours::Colour, true, 90, Bytes(16 * 16 * 3, 100)};
    picture.fullChroma = fullChroma;
    return withJpegSizes(writeJpeg(picture), width, height);
}

class MemoryLimit : public testing::Test {
protected:
    void SetUp() override
    {
        if (!ADDRESS_SPACE_LIMITABLE) {
            GTEST_SKIP() << "an address-space limit does not apply under AddressSanitizer";
        }
    }
};

}  // namespace

TEST_F(MemoryLimit, TheLargestInterlacedPicturesConvertIn16MiB)
{
    // A flat picture compresses to a few kilobytes: 16383 x 16383 interlaced, 1-bit grey PNG and
    // 8-bit GIF. The PNG used to be decoded whole, 1 GB.
    PngPicture png;
    png.width = png.height = 16383;
    png.colourType = PngColourType::Grey;
    png.bitDepth = 1;
    png.interlaced = true;
    GifFrame frame{0, 0, 16383, 16383, true, {}, -1, {}};
    const GifPicture gif{16383, 16383, {Colour{10, 20, 30}, Colour{}}, {frame}};
    TemporaryDirectory directory;
    directory.write("BIG.PNG", writePng(png));
    directory.write("BIG.GIF", writeGif(gif));
    for (const char* name : {"BIG.PNG", "BIG.GIF"}) {
        const ProgramResult result = runUnderLimit(directory, STREAMING_LIMIT, {"/M2", name, "OUT.SC8"});
        EXPECT_EQ(result.output, "") << name;
        EXPECT_EQ(result.status, 0) << name;
        EXPECT_EQ(directory.read("OUT.SC8").size(), 7U + 256U * 212U) << name;
    }
}

TEST_F(MemoryLimit, APictureAboveTheCeilingIsRefusedBeforeItsDecoderAllocates)
{
    // 16383 x 16383 progressive with full chroma: 1.5 GiB of coefficients, above the ceiling.
    TemporaryDirectory directory;
    directory.write("HUGE.JPG", progressiveJpeg(16383, 16383, true));
    const ProgramResult result = runUnderLimit(directory, STREAMING_LIMIT, {"/M2", "HUGE.JPG"});
    EXPECT_EQ(result.output, "Not enough memory.\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"HUGE.JPG"});
}

TEST_F(MemoryLimit, AFailedAllocationEndsTheRunWithOneLine)
{
    // Under the ceiling, but more than the limit leaves: libjpeg's coefficients (8000 x 8000,
    // 192 MB), the decoded WebP picture (9000 x 9000 lossless, 243 MB).
    TemporaryDirectory directory;
    directory.write("LARGE.JPG", progressiveJpeg(8000, 8000, false));
    directory.write("LARGE.WBP", withLosslessWebpSizes(writeWebp(WebpPicture{8, 8, true, false, Bytes(8 * 8 * 3, 70)}), 9000, 9000));
    for (const char* name : {"LARGE.JPG", "LARGE.WBP"}) {
        const ProgramResult result = runUnderLimit(directory, STREAMING_LIMIT * 4, {"/M2", name, "OUT.SC8"});
        EXPECT_EQ(result.output, "Not enough memory.\n") << name;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.signal, 0) << name;
    }
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"LARGE.JPG", "LARGE.WBP"}));
}
