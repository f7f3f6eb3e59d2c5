#include "app/conversion.h"
#include "core/failure.h"
#include "core/messages.h"
#include "resample/row_walk.h"
#include "support/bmp_builder.h"
#include "support/conversion_run.h"

#include "support/index_range.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <utility>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

struct Walk {
    std::vector<std::uint32_t> fetched;
    std::vector<std::vector<std::uint32_t>> linesRows;  // rows sampled into each line
    std::uint32_t ticks = 0;
};

ScalePlan verticalPlan(std::uint32_t srcStepY, std::uint32_t dstStepY, std::uint16_t outLines)
{
    ScalePlan plan;
    plan.srcStepY = srcStepY;
    plan.dstStepY = dstStepY;
    plan.outLines = outLines;
    return plan;
}

// What walkLines(fetch, sample, completeLine) fetches and samples into lines firstLine on.
template <typename WalkLines>
Walk walkWith(const WalkLines& walkLines, std::uint16_t firstLine = 0)
{
    Walk result;
    std::vector<std::uint32_t> current;
    std::uint32_t rowInBuffer = 0;
    walkLines(
        [&](std::uint32_t r) {
            result.fetched.push_back(r);
            rowInBuffer = r;
        },
        [&] { current.push_back(rowInBuffer); },
        [&](std::uint16_t line) {
            EXPECT_EQ(line, firstLine + result.linesRows.size());
            result.linesRows.push_back(current);
            current.clear();
        });
    return result;
}

Walk walk(std::uint32_t srcStepY, std::uint32_t dstStepY, std::uint16_t outLines, std::uint32_t sizeY)
{
    const ScalePlan plan = verticalPlan(srcStepY, dstStepY, outLines);
    return walkWith(
        [&](auto fetch, auto sample, auto completeLine) { walkRows(plan, sizeY, fetch, sample, completeLine); });
}

TEST(RowWalk, WorkedExamples)
{
    const Walk enlarge = walk(100, 212, 212, 100);
    EXPECT_EQ(enlarge.fetched, range(0, 99));
    for (const std::size_t line : {0, 1, 2}) {
        EXPECT_EQ(enlarge.linesRows[line], range(0, 0));
    }
    EXPECT_EQ(enlarge.linesRows[3], range(1, 1));
    EXPECT_EQ(enlarge.linesRows[210], range(99, 99));
    EXPECT_EQ(enlarge.linesRows[211], range(99, 99));

    const Walk reduce = walk(480, 212, 212, 480);
    EXPECT_EQ(reduce.fetched, range(0, 479));
    EXPECT_EQ(reduce.linesRows[0], range(0, 2));
    EXPECT_EQ(reduce.linesRows[1], range(3, 4));
    EXPECT_EQ(reduce.linesRows[2], range(5, 6));
    EXPECT_EQ(reduce.linesRows[3], range(7, 9));
    EXPECT_EQ(reduce.linesRows[211], range(478, 479));

    const Walk oneToOne = walk(1, 1, 212, 240);
    EXPECT_EQ(oneToOne.fetched, range(0, 212));  // the row after the last line is fetched, never used
    for (std::uint32_t line = 0; line < 212; ++line) {
        EXPECT_EQ(oneToOne.linesRows[line], range(line, line));
    }

    // Width-filling plans pass the end of the picture: the last row is sampled once more.
    const Walk wide = walk(2048, 1280, 188, 300);
    EXPECT_EQ(wide.fetched, range(0, 299));
    EXPECT_EQ(wide.linesRows[0], range(0, 1));
    EXPECT_EQ(wide.linesRows[1], range(2, 3));
    EXPECT_EQ(wide.linesRows[2], range(4, 4));
    EXPECT_EQ(wide.linesRows[3], range(5, 6));
    EXPECT_EQ(wide.linesRows[186], range(298, 299));
    EXPECT_EQ(wide.linesRows[187], range(299, 299));

    const Walk tall = walk(2700, 256, 10, 100);
    EXPECT_EQ(tall.linesRows[0], range(0, 10));
    EXPECT_EQ(tall.linesRows[1], range(11, 21));
    EXPECT_EQ(tall.linesRows[2], range(22, 31));
    std::vector<std::uint32_t> last = range(95, 99);
    last.push_back(99);
    EXPECT_EQ(tall.linesRows[9], last);
}

// Cut into bands of lines, the walk gives each line the rows of the whole walk, in the same
// order, over plans that enlarge, reduce, copy and pass the end of the picture; and a band
// fetches only rows that it samples.
TEST(RowWalk, BandsOfLinesSampleWhatTheWholeWalkSamples)
{
    struct Plan {
        std::uint32_t srcStepY;
        std::uint32_t dstStepY;
        std::uint16_t outLines;
        std::uint32_t sizeY;
    };
    const Plan plans[] = {{100, 212, 212, 100}, {480, 212, 212, 480}, {1, 1, 212, 240},  {2048, 1280, 188, 300},
                          {2700, 256, 10, 100}, {7, 3, 212, 91},      {3, 7, 212, 500}, {16383, 212, 212, 16383}};
    for (const Plan& walked : plans) {
        const ScalePlan plan = verticalPlan(walked.srcStepY, walked.dstStepY, walked.outLines);
        const Walk whole = walk(walked.srcStepY, walked.dstStepY, walked.outLines, walked.sizeY);
        for (const unsigned bands : {2U, 3U, 8U, unsigned{walked.outLines}}) {
            for (unsigned band = 0; band < bands; ++band) {
                const auto firstLine = static_cast<std::uint16_t>(walked.outLines * band / bands);
                const auto endLine = static_cast<std::uint16_t>(walked.outLines * (band + 1) / bands);
                const Walk part = walkWith(
                    [&](auto fetch, auto sample, auto completeLine) {
                        walkLineBand(plan, walked.sizeY, firstLine, endLine, fetch, sample, completeLine);
                    },
                    firstLine);
                const std::string where = std::to_string(walked.srcStepY) + ":" + std::to_string(walked.dstStepY) +
                                          ", lines " + std::to_string(firstLine) + " to " + std::to_string(endLine);
                const std::vector wholeLines(whole.linesRows.begin() + firstLine, whole.linesRows.begin() + endLine);
                EXPECT_EQ(part.linesRows, wholeLines) << where;
                for (const std::uint32_t row : part.fetched) {
                    EXPECT_TRUE(std::ranges::any_of(part.linesRows, [&](const auto& rows) {
                        return std::ranges::find(rows, row) != rows.end();
                    })) << where << ": row " << row << " fetched, never sampled";
                }
            }
        }
    }
}

// Rows of a 1-pixel-wide true-colour picture, red = the row index, others zero.
class IndexedRows : public PictureReader {
public:
    IndexedRows(std::uint32_t sizeY)
    {
        picture_.sizeX = 1;
        picture_.sizeY = sizeY;
        picture_.rowForm = RowForm::RedGreenBlue;
    }

    const Picture& picture() const override { return picture_; }
    void prepareRows(std::uint32_t) override {}
    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override
    {
        rowBuffer[0] = static_cast<std::uint8_t>(r);
        rowBuffer[1] = 0;
        rowBuffer[2] = 0;
    }

private:
    Picture picture_;
};

TEST(Conversion, BytesBehindTheWidthStayZeroInEveryLine)
{
    Settings settings;
    IndexedRows rows(3);
    ScalePlan plan;
    plan.usedWidth = 1;
    plan.outWidth = 1;
    plan.outLines = 3;
    plan.readBytes = 4;
    std::vector<std::uint8_t> file;
    Conversion(settings, rows.picture(), plan).convertLines(rows, file);
    ASSERT_EQ(file.size(), 3U * LINE_BYTES);
    for (std::size_t line = 0; line < 3; ++line) {
        EXPECT_EQ(file[line * LINE_BYTES], 0);  // red 0..2 stays below level 1
        for (std::size_t x = 1; x < LINE_BYTES; ++x) {
            ASSERT_EQ(file[line * LINE_BYTES + x], 0) << line << ", " << x;
        }
    }
}

TEST(Conversion, ProgressTextCountsTheLinesWritten)
{
    Settings settings;
    settings.showProgress = 1;
    IndexedRows rows(2);
    ScalePlan plan;
    plan.outWidth = 1;
    plan.outLines = 2;
    plan.readBytes = 4;
    std::vector<std::uint8_t> file;
    CaptureStdout();
    Conversion(settings, rows.picture(), plan).convertLines(rows, file);
    EXPECT_EQ(GetCapturedStdout(), "output: 1 / 2 line(s)\n\x1b[1Aoutput: 2 / 2 line(s)\n\x1b[1A");

    for (const std::uint8_t other : {0, 2, 9}) {
        settings.showProgress = other;
        CaptureStdout();
        Conversion(settings, rows.picture(), plan).convertLines(rows, file);
        EXPECT_EQ(GetCapturedStdout(), "");
    }
}

// IndexedRows that fail at one row, as a damaged stream does part way through a picture.
class FailingRows : public IndexedRows {
public:
    FailingRows(std::uint32_t sizeY, std::uint32_t failingRow) : IndexedRows(sizeY), failingRow_(failingRow) {}

    void readSourceRow(std::uint32_t r, std::span<std::uint8_t> rowBuffer) override
    {
        if (r == failingRow_) {
            fail(Message::FileReadError);
        }
        IndexedRows::readSourceRow(r, rowBuffer);
    }

private:
    std::uint32_t failingRow_;
};

// Whether the lines are encoded on the reading thread (/Q1 to /Q6) or beside it (/Q7 to /Q9),
// the lines finished before a reader fails are encoded and counted, and the failure goes on. The
// screens whose palette is chosen for the picture encode nothing before every line is read: they
// count the lines read and write nothing; read whole, they write their whole body.
TEST(Conversion, AReaderFailurePartWayEndsEveryQualityAlike)
{
    ScalePlan plan;
    plan.outWidth = 1;
    plan.outLines = 60;
    plan.readBytes = 4;
    const auto run = [&](Settings settings, const std::string& name) {
        settings.showProgress = 1;
        FailingRows rows(60, 45);
        std::vector<std::uint8_t> file;
        CaptureStdout();
        try {
            Conversion(settings, rows.picture(), plan).convertLines(rows, file);
            ADD_FAILURE() << name << " did not fail";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.message(), Message::FileReadError);
        }
        return std::pair{file.size(), GetCapturedStdout()};
    };
    // Row 45 is fetched once line 43 is done, before line 44 is complete.
    std::string progress;
    for (std::uint16_t line = 1; line <= 44; ++line) {
        progress += progressText(line, 60);
    }
    // /Q9 searches its groups once every line is read, as the screens of a palette do.
    for (const std::uint8_t quality : {1, 4, 7, 8, 9}) {
        Settings settings;
        settings.quality = quality;
        const auto [bytes, printed] = run(settings, "/Q" + std::to_string(quality));
        EXPECT_EQ(bytes, quality == 9 ? 0U : 44U * LINE_BYTES) << "/Q" << int{quality};
        EXPECT_EQ(printed, progress) << "/Q" << int{quality};
    }
    for (const Screen screen : {Screen::Sc5, Screen::Sc10, Screen::Sc11}) {
        Settings settings;
        settings.screen = screen;
        const std::string name = "SCREEN " + std::string(screenNumeral(screen));
        const auto [bytes, printed] = run(settings, name);
        EXPECT_EQ(bytes, 0U) << name;
        EXPECT_EQ(printed, progress) << name;

        IndexedRows rows(60);
        std::vector<std::uint8_t> file;
        Conversion(settings, rows.picture(), plan).convertLines(rows, file);
        EXPECT_EQ(file.size(), std::size_t{endAddressOf(screen, 60)} + 1) << name;
    }
}

TEST(Conversion, WithoutDiffusionQ8WritesTheFileOfQ9)
{
    BmpBuilder builder(90, 30, 24);
    for (std::uint32_t y = 0; y < 30; ++y) {
        for (std::uint32_t x = 0; x < 90; ++x) {
            builder.pixel(x, y, {static_cast<std::uint8_t>(x * 3), static_cast<std::uint8_t>(y * 8), static_cast<std::uint8_t>(x * y)});
        }
    }
    Settings q8 = conversionSettings(1, 8);
    q8.dither = Dither::None;
    const std::vector<std::uint8_t> file = convertToScreenFile(q8, builder.bytes()).file;
    ASSERT_EQ(file.size(), 7U + 30 * 256);
    EXPECT_EQ(file, convertToScreenFile(conversionSettings(1, 9), builder.bytes()).file);
    EXPECT_NE(file, convertToScreenFile(conversionSettings(1, 8), builder.bytes()).file);
}

// --compressible reaches the search of both screens that have it: the same picture comes out with
// far fewer bytes unlike the one before them, where a packer's runs begin and end.
TEST(Conversion, TheCompressiblePreferenceReachesTheSearch)
{
    BmpBuilder builder(96, 32, 24);
    for (std::uint32_t y = 0; y < 32; ++y) {
        for (std::uint32_t x = 0; x < 96; ++x) {
            builder.pixel(x, y, {static_cast<std::uint8_t>(x * 2 + 20), static_cast<std::uint8_t>(y * 5 + 40), 90});
        }
    }
    const auto changes = [](const std::vector<std::uint8_t>& file) {
        return std::inner_product(file.begin() + 1, file.end(), file.begin(), 0, std::plus<>(), std::not_equal_to<>());
    };
    for (const auto& [screen, quality] : {std::pair{Screen::Sc8, 7}, std::pair{Screen::Sc5, 1}}) {
        Settings searched = conversionSettings(1, static_cast<std::uint8_t>(quality));
        searched.screen = screen;
        searched.dither = Dither::Search;
        Settings preferred = searched;
        preferred.compressible = 100;
        const int plain = changes(convertToScreenFile(searched, builder.bytes()).file);
        EXPECT_LT(changes(convertToScreenFile(preferred, builder.bytes()).file), plain * 3 / 4) << screenNumeral(screen);
    }
}

// An encoder that fails on its own thread ends the conversion with its failure, however many
// lines wait to be handed over (quality 10 has no encoder, and would be encoded beside the
// reading like /Q7 to /Q9).
TEST(Conversion, AnEncoderFailureEndsTheConversion)
{
    ScalePlan plan;
    plan.outWidth = 1;
    plan.outLines = 200;
    plan.readBytes = 4;
    Settings settings;
    settings.quality = 10;
    IndexedRows rows(200);
    std::vector<std::uint8_t> file;
    try {
        Conversion(settings, rows.picture(), plan).convertLines(rows, file);
        ADD_FAILURE() << "quality 10 encoded";
    } catch (const Failure& failure) {
        EXPECT_EQ(failure.message(), Message::Unreachable);
    }
}

TEST(Conversion, AOneRowPictureFillsTheWholeStretchedScreen)
{
    BmpBuilder builder(3, 1, 24);
    builder.pixel(0, 0, {255, 0, 0}).pixel(1, 0, {0, 255, 0}).pixel(2, 0, {0, 0, 255});
    Settings settings;
    settings.mode = 2;
    const std::vector<std::uint8_t> file = convertToScreenFile(settings, builder.bytes()).file;
    ASSERT_EQ(file.size(), 7U + 212 * 256);
    const std::vector<std::uint8_t> firstLine(file.begin() + 7, file.begin() + 7 + 256);
    for (std::size_t x = 0; x < 256; ++x) {
        const std::uint8_t expected[] = {0x1C, 0xE0, 0x03};
        ASSERT_EQ(firstLine[x], expected[x * 3 / 256]) << x;
    }
    for (std::size_t line = 1; line < 212; ++line) {
        ASSERT_TRUE(std::equal(firstLine.begin(), firstLine.end(), file.begin() + 7 + 256 * line)) << line;
    }
}

}  // namespace
