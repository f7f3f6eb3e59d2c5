// Memory on the real program, under a limit of its address space (prlimit --as): the largest
// pictures of the forms that stream, interlaced ones included, convert within 16 MiB; a picture
// whose decoder would need more than the ceiling is refused before the decoder takes anything;
// an EXIF chunk costs its first 64 KiB at most; and an allocation that fails anywhere ends the run
// with one line, never with an abort.
#include "support/picture_writers.h"
#include "support/program_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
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

Bytes regressionInput(const std::string& name)
{
    std::ifstream stream(std::string(KAVRILO_REGRESSIONS) + "/" + name, std::ios::binary);
    return Bytes{std::istreambuf_iterator<char>(stream), {}};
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
    // 16383 x 16383 progressive with full chroma: 1.5 GiB of coefficients; 1024 x 1024 lossless
    // with a group of prefix codes for each of its 65536 blocks and a cache of 2048 colours:
    // 1.3 GB of libwebp's tables. Both above the ceiling.
    TemporaryDirectory directory;
    directory.write("HUGE.JPG", progressiveJpeg(16383, 16383, true));
    directory.write("HUGE.WBP", losslessWebpWithGroups(1024, 1024, 65536, 11));
    for (const char* name : {"HUGE.JPG", "HUGE.WBP"}) {
        const ProgramResult result = runUnderLimit(directory, STREAMING_LIMIT, {"/M2", name, "OUT.SC8"});
        EXPECT_EQ(result.output, "Not enough memory.\n") << name;
        EXPECT_EQ(result.status, 1) << name;
    }
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"HUGE.JPG", "HUGE.WBP"}));
}

TEST_F(MemoryLimit, AnExifChunkCostsNoMoreThanItsStart)
{
    // 232 bytes whose eXIf chunk claims 2 GiB (libpng asked for all of it before reading): a file
    // cut off, refused as such.
    TemporaryDirectory directory;
    directory.write("CLAIM.PNG", regressionInput("png-exif-length-of-2-gib-in-232-bytes"));
    const ProgramResult claim = runUnderLimit(directory, STREAMING_LIMIT, {"/M2", "CLAIM.PNG", "OUT.SC8"});
    EXPECT_EQ(claim.output, "File read error.\n");
    EXPECT_EQ(claim.status, 1);
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"CLAIM.PNG"});
    // A real one of 20 MB, its orientation at the start: the picture is turned as with a short
    // one, where libpng's copy of it failed and the picture was kept as stored.
    PngPicture png;
    png.width = 30;
    png.height = 20;
    png.samples.resize(30 * 20 * 3);
    for (std::size_t i = 0; i < png.samples.size(); ++i) {
        png.samples[i] = static_cast<std::uint16_t>(i * 37 % 256);
    }
    Bytes longBlock = exifBlock(6);
    longBlock.resize(20'000'000, 0);
    directory.write("SHORT.PNG", withChunkAfterHeader(writePng(png), "eXIf", exifBlock(6), false));
    directory.write("LONG.PNG", withChunkAfterHeader(writePng(png), "eXIf", longBlock, false));
    ASSERT_EQ(runUnderLimit(directory, STREAMING_LIMIT, {"/M2", "SHORT.PNG", "SHORT.SC8"}).status, 0);
    const ProgramResult turned = runUnderLimit(directory, STREAMING_LIMIT, {"/M2", "LONG.PNG", "LONG.SC8"});
    EXPECT_EQ(turned.output, "");
    EXPECT_EQ(turned.status, 0);
    EXPECT_TRUE(directory.read("LONG.SC8") == directory.read("SHORT.SC8"));
}

TEST_F(MemoryLimit, AFailedAllocationEndsTheRunWithOneLine)
{
    // Under the ceiling, but more than the limit leaves: libjpeg's coefficients (8000 x 8000,
    // 192 MB), the decoded WebP picture (9000 x 9000 lossless, 243 MB), libwebp's tables of 16384
    // groups of prefix codes (200 MB), which libwebp itself reports as damage.
    TemporaryDirectory directory;
    directory.write("LARGE.JPG", progressiveJpeg(8000, 8000, false));
    directory.write("LARGE.WBP", withLosslessWebpSizes(writeWebp(WebpPicture{8, 8, true, false, Bytes(8 * 8 * 3, 70)}), 9000, 9000));
    directory.write("GROUPS.WBP", losslessWebpWithGroups(1024, 1024, 16384, 0));
    for (const char* name : {"LARGE.JPG", "LARGE.WBP", "GROUPS.WBP"}) {
        const ProgramResult result = runUnderLimit(directory, STREAMING_LIMIT * 4, {"/M2", name, "OUT.SC8"});
        EXPECT_EQ(result.output, "Not enough memory.\n") << name;
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_EQ(result.signal, 0) << name;
    }
    EXPECT_EQ(directory.entries(), (std::vector<std::string>{"GROUPS.WBP", "LARGE.JPG", "LARGE.WBP"}));
}
