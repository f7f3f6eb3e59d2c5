#include "support/png_read_back.h"
#include "support/program_run.h"
#include "view/png_file.h"
#include "core/failure.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace kavrilo;

namespace {

TEST(EncodePng, WritesEightBitRgbThatReadsBackPixelForPixel)
{
    RgbPicture picture(293, 5);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            picture.set(x, y, {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y * 50), static_cast<std::uint8_t>(x ^ y)});
        }
    }
    const ReadBackPng png = readBackPng(encodePng(picture));
    ASSERT_TRUE(png.valid) << png.problem;
    EXPECT_EQ(png.width, 293u);
    EXPECT_EQ(png.height, 5u);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(png.samples, picture.samples);
}

TEST(WriteFileSafely, ReplacesAnExistingPngWhole)
{
    TemporaryDirectory directory;
    std::vector<std::uint8_t> earlier = encodePng(RgbPicture(300, 200));
    earlier.resize(10000, 0x77);
    directory.write("out.png", earlier);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    writeFileSafely((directory.path() / "out.png").string(), bytes);
    EXPECT_EQ(directory.read("out.png"), bytes);
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.png"});
}

TEST(WriteFileSafely, KeepsAnExistingFileThatIsNotAPng)
{
    TemporaryDirectory directory;
    const std::vector<std::uint8_t> notes(10000, 0x77);
    directory.write("out.png", notes);
    try {
        writeFileSafely((directory.path() / "out.png").string(), std::vector<std::uint8_t>{1, 2, 3});
        FAIL() << "a file that is not a PNG was replaced";
    } catch (const Failure& error) {
        EXPECT_EQ(error.message(), Message::ViewOutputNotPng);
    }
    EXPECT_EQ(directory.read("out.png"), notes);
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.png"});
}

TEST(WriteFileSafely, FailureNamesTheFileAndLeavesNothing)
{
    TemporaryDirectory directory;
    const std::string missing = (directory.path() / "no-such-dir" / "out.png").string();
    try {
        writeFileSafely(missing, std::vector<std::uint8_t>{1, 2, 3});
        FAIL() << "a file in a missing directory was written";
    } catch (const Failure& error) {
        EXPECT_EQ(error.message(), Message::ViewCannotWrite);
        EXPECT_EQ(previewerLine(error), missing + ": cannot write the file");
    }
    EXPECT_THROW(writeFileSafely(directory.path().string(), std::vector<std::uint8_t>{1}), Failure);
    EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
