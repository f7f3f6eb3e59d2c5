/*
 * Checks the PNG encoder, the mark by which a preview is known again, and the writing of files
 * that depends on it. encodePng() puts the mark into its output, hasPreviewMark() looks for it in
 * the start of a file, and writeFileSafely() replaces an existing file that bears it but refuses
 * one that does not. The write tests work in a temporary directory and also list its entries, so a
 * leftover file shows as well as wrong contents.
 */
#include "support/picture_writers.h"
#include "support/png_read_back.h"
#include "support/program_run.h"
#include "view/png_file.h"
#include "view/preview_mark.h"
#include "core/failure.h"
#include "io/safe_output_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

using namespace kavrilo;

namespace {

TEST(EncodePng, WritesEightBitRgbThatReadsBackPixelForPixel)
{
    RgbPicture picture(293, 5);
    for (std::uint32_t y = 0; y < picture.height; ++y) {
        for (std::uint32_t x = 0; x < picture.width; ++x) {
            // The width passes 255, so the red value wraps: column 256 is 0 again. The green value
            // stays in range, at most 4 * 50 = 200.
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

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Whether each start holds the mark, read as the safe output file reads a replaced file's start.
TEST(PreviewMark, IsFoundInAChunkBeforeThePixelsAndNowhereElse)
{
    using namespace std::string_view_literals;
    PngPicture picture;
    picture.width = 3;
    picture.height = 2;
    const std::vector<std::uint8_t> foreign = writePng(picture);
    // The sv suffix keeps the zero byte that parts keyword from text in a tEXt chunk; through a
    // plain char pointer the text would end after 'Software'.
    const std::vector<std::uint8_t> mark = bytesOf("Software\0kavrilo-view"sv);
    const std::vector<std::uint8_t> preview = encodePng(RgbPicture(3, 2));
    std::vector<std::uint8_t> noSignature = preview;
    // Just the first byte of the signature changes and the mark stays where it was, so the result
    // hangs on the signature check.
    noSignature[0] = 0;
    const struct {
        const char* name;
        std::vector<std::uint8_t> file;
        bool marked;
    } cases[] = {
        {"Preview", preview, true},
        {"MarkedElsewhere", withChunkAfterHeader(foreign, "tEXt", mark, false), true},
        {"AfterAnotherChunk", withChunkAfterHeader(withChunkAfterHeader(foreign, "tEXt", mark, false), "gAMA",
                                                   {0, 1, 0x86, 0xA0}, false), true},
        {"ForeignPng", foreign, false},
        {"AfterThePixels", withChunkBeforeEnd(foreign, "tEXt", mark, false), false},
        {"OtherKeyword", withChunkAfterHeader(foreign, "tEXt", bytesOf("Comment\0kavrilo-view"sv), false), false},
        {"LongerText", withChunkAfterHeader(foreign, "tEXt", bytesOf("Software\0kavrilo-viewer"sv), false), false},
        {"ShorterText", withChunkAfterHeader(foreign, "tEXt", bytesOf("Software\0kavrilo-vie"sv), false), false},
        {"CompressedText", withChunkAfterHeader(foreign, "zTXt", mark, false), false},
        {"NoSignature", noSignature, false},
        {"CutInTheMark", std::vector<std::uint8_t>(preview.begin(), preview.begin() + 60), false},
        // The mark lies beyond the start that is read of a file to be replaced.
        {"PastTheStartRead", withChunkAfterHeader(withChunkAfterHeader(foreign, "tEXt", mark, false), "tEXt",
                                                  std::vector<std::uint8_t>(SafeOutputFile::START_BYTES, 'x'), false),
         false},
        {"Empty", {}, false},
    };
    for (const auto& test : cases) {
        // first() needs a count no larger than the span, so a file shorter than the limit, down to
        // the empty one, is passed whole.
        const std::size_t read = std::min(test.file.size(), SafeOutputFile::START_BYTES);
        EXPECT_EQ(hasPreviewMark(std::span(test.file).first(read)), test.marked) << test.name;
    }
}

TEST(WriteFileSafely, ReplacesAnEarlierPreviewWhole)
{
    TemporaryDirectory directory;
    std::vector<std::uint8_t> earlier = encodePng(RgbPicture(300, 200));
    // The old file is much longer than the three new bytes, so a write over its start that kept
    // the rest would show when the file is read back.
    earlier.resize(10000, 0x77);
    directory.write("out.png", earlier);
    const std::vector<std::uint8_t> bytes = {1, 2, 3};
    writeFileSafely((directory.path() / "out.png").string(), bytes);
    EXPECT_EQ(directory.read("out.png"), bytes);
    EXPECT_EQ(directory.entries(), std::vector<std::string>{"out.png"});
}

TEST(WriteFileSafely, KeepsAnExistingFileThatIsNotAPreview)
{
    TemporaryDirectory directory;
    const std::vector<std::uint8_t> notes(10000, 0x77);
    directory.write("out.png", notes);
    try {
        writeFileSafely((directory.path() / "out.png").string(), std::vector<std::uint8_t>{1, 2, 3});
        // FAIL() returns from the test at once, so the checks after the catch run only when the
        // write was refused.
        FAIL() << "a file that is not a preview was replaced";
    } catch (const Failure& error) {
        EXPECT_EQ(error.message(), Message::ViewOutputNotPreview);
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
    // A directory as the target must fail too, and the check after it shows that neither attempt
    // left an entry behind.
    EXPECT_THROW(writeFileSafely(directory.path().string(), std::vector<std::uint8_t>{1}), Failure);
    EXPECT_TRUE(directory.entries().empty());
}

}  // namespace
