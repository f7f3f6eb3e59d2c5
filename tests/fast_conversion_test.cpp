// The line loop with the fast accumulation must write the same file as the plain loop: every
// sampled row of the same walk added with accumulateRow, each finished line encoded and written
// on the same thread. This checks that the pending sums reach the cells before each line is
// encoded, and that nothing of one line leaks into the next.
#include "app/conversion.h"
#include "app/convert_picture.h"
#include "resample/row_walk.h"
#include "bmp/bmp_reader.h"
#include "core/bsave_header.h"
#include "core/colour_line.h"
#include "core/screen_layout.h"
#include "encode/line/encode_line.h"
#include "resample/accumulate_row.h"
#include "resample/average_cells.h"
#include "core/failure.h"
#include "support/bmp_builder.h"
#include "support/bmp_headers.h"

#include <gtest/gtest.h>

#include <span>
#include <utility>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

std::vector<std::uint8_t> plainLoopFile(const PreparedPicture& picture, const std::vector<std::uint8_t>& file,
                                        std::uint8_t quality = 1)
{
    const Picture& image = picture.picture();
    const ScalePlan& plan = picture.plan();
    MemorySource source(file);
    BmpReader rows(source);
    rows.prepareRows(plan.readBytes);
    std::vector<std::uint8_t> row(ROW_BUFFER_SIZE);
    AccumulatorRow cells;
    ColourLine colours;
    LineEncoder encoder(quality, Dither::Diffuse, plan.outLines);
    const auto header = bsaveHeader(endAddressOf(Screen::Sc8, plan.outLines));
    std::vector<std::uint8_t> written(header.begin(), header.end());
    walkRows(
        plan, image.sizeY, [&](std::uint32_t r) { rows.readSourceRow(r, row); },
        [&] { accumulateRow(row, image, plan, cells); },
        [&](std::uint16_t) {
            const std::span<Colour> picturePart = std::span(colours).first(plan.outWidth);
            averageCells(cells, picturePart);
            const OutputLine& line = encoder.encode(picturePart);
            written.insert(written.end(), line.begin(), line.end());
            cells.clear();
        });
    return written;
}

std::vector<std::uint8_t> pictureFile(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BmpBuilder builder(width, height, bitCount);
    if (bitCount == 24) {
        builder.fill([](std::uint32_t x, std::uint32_t y) {
            return Colour{static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(y * 11 ^ x),
                             static_cast<std::uint8_t>((x + 3) * (y + 5))};
        });
        return builder.bytes();
    }
    const std::size_t colours = std::size_t{1} << bitCount;
    for (std::size_t index = 0; index < colours; ++index) {
        builder.colour(index, Colour{static_cast<std::uint8_t>(index * 97), static_cast<std::uint8_t>(255 - index * 13),
                                        static_cast<std::uint8_t>(index * index)});
    }
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            builder.index(x, y, static_cast<std::uint8_t>((x * 5 + y * 3 + x * y) % colours));
        }
    }
    return builder.bytes();
}

TEST(Conversion, WritesWhatThePlainLoopWrites)
{
    struct Picture {
        std::uint32_t width;
        std::uint32_t height;
    };
    const Picture pictures[] = {{37, 23}, {300, 500}, {640, 401}, {1, 700}, {700, 1}};
    const std::uint8_t aspects[][2] = {{5, 4}, {9, 1}, {1, 9}};
    for (const std::uint8_t bitCount : {1, 4, 8, 24}) {
        for (const Picture& picture : pictures) {
            const std::vector<std::uint8_t> file = pictureFile(picture.width, picture.height, bitCount);
            for (const std::uint8_t mode : {1, 2, 3}) {
                for (const auto& aspect : aspects) {
                    Settings settings;
                    settings.mode = mode;
                    settings.aspectX = aspect[0];
                    settings.aspectY = aspect[1];
                    MemorySource input(file);
                    PreparedPicture prepared(settings, input);
                    EXPECT_EQ(convertPicture(settings, prepared), plainLoopFile(prepared, file))
                        << picture.width << " x " << picture.height << " at " << int{bitCount} << " bits, /M"
                        << int{mode} << " /X" << int{aspect[0]} << " /Y" << int{aspect[1]};
                }
            }
        }
    }
}

// /Q7 to /Q9 are encoded on a thread of their own while the picture is read: the file is the one
// that a single loop writes, over pictures of a few lines and of many more lines than wait
// between the threads.
TEST(Conversion, EncodingBesideTheReadingWritesWhatOneThreadWrites)
{
    struct Case {
        std::uint32_t width;
        std::uint32_t height;
        std::uint8_t mode;
    };
    for (const Case& picture : {Case{37, 23, 1}, Case{640, 401, 2}, Case{700, 1, 2}, Case{300, 500, 3}}) {
        const std::vector<std::uint8_t> file = pictureFile(picture.width, picture.height, 24);
        for (const std::uint8_t quality : {7, 8, 9}) {
            Settings settings;
            settings.mode = picture.mode;
            settings.quality = quality;
            MemorySource input(file);
            PreparedPicture prepared(settings, input);
            EXPECT_EQ(convertPicture(settings, prepared), plainLoopFile(prepared, file, quality))
                << picture.width << " x " << picture.height << ", /M" << int{picture.mode} << " /Q" << int{quality};
        }
    }
}

// The file of a conversion whose picture is read by that many threads.
std::vector<std::uint8_t> readByThreads(const Settings& settings, ByteSource& input, unsigned threads)
{
    PreparedPicture prepared(settings, input);
    const auto header = bsaveHeader(endAddressOf(settings.screenWritten(), prepared.plan().outLines));
    std::vector<std::uint8_t> file(header.begin(), header.end());
    Conversion(settings, prepared.picture(), prepared.plan(), stdout, threads).convertLines(prepared.reader(), file);
    return file;
}

std::vector<std::uint8_t> bitfieldPicture(std::uint32_t width, std::uint32_t height, std::uint8_t bitCount)
{
    BitfieldBmp picture;
    picture.width = width;
    picture.height = height;
    picture.bitCount = bitCount;
    for (std::uint32_t at = 0; at < width * height; ++at) {
        picture.pixels.push_back(at * 2654435761U >> (bitCount == 16 ? 16 : 0));
    }
    return writeBitfieldBmp(picture);
}

std::vector<std::uint8_t> topDown(std::vector<std::uint8_t> bmp)
{
    return with32(std::move(bmp), 22, static_cast<std::uint32_t>(-static_cast<std::int32_t>(get32le(bmp, 22))));
}

// The picture read in bands by 2, 3 and 8 threads gives the file of the plain one-thread loop, at
// every bit depth, stored either way up, in every mode, over bands of one line to many, for an
// encoder of lines and one that follows the reading on a thread of its own.
TEST(Conversion, ReadingInBandsWritesWhatThePlainLoopWrites)
{
    const std::vector<std::vector<std::uint8_t>> files = {
        pictureFile(300, 500, 1),         pictureFile(640, 401, 2),         pictureFile(37, 23, 4),
        topDown(pictureFile(300, 500, 8)), pictureFile(701, 9, 8),          pictureFile(260, 1000, 24),
        bitfieldPicture(300, 433, 16),     bitfieldPicture(513, 300, 32),   topDown(bitfieldPicture(90, 700, 32))};
    for (std::size_t picture = 0; picture < files.size(); ++picture) {
        // /Q7 encodes on a thread of its own, and costs more than reading these pictures: once.
        for (const auto& [mode, quality] : {std::pair{1, 1}, std::pair{2, 1}, std::pair{3, 1}, std::pair{3, 7}}) {
            Settings settings;
            settings.mode = static_cast<std::uint8_t>(mode);
            settings.quality = static_cast<std::uint8_t>(quality);
            MemorySource input(files[picture]);
            const std::vector<std::uint8_t> plain =
                plainLoopFile(PreparedPicture(settings, input), files[picture], settings.quality);
            for (const unsigned threads : {1U, 2U, 3U, 8U}) {
                EXPECT_EQ(readByThreads(settings, input, threads), plain)
                    << "picture " << picture << ", /M" << mode << " /Q" << quality << ", " << threads << " threads";
            }
        }
    }
}

// A source that loses its bytes from `from` on once the picture was tested, as a file cut while
// it is read; whichever thread meets the cut, the run ends with "File read error.".
class CutSource : public ByteSource {
public:
    CutSource(std::vector<std::uint8_t> bytes, std::uint64_t from) : bytes_(std::move(bytes)), from_(from) {}

    void cut() { cut_ = true; }
    std::uint64_t size() const override { return bytes_.size(); }
    std::size_t readAt(std::uint64_t offset, std::span<std::uint8_t> destination) override
    {
        const std::uint64_t end = cut_ ? std::min<std::uint64_t>(from_, bytes_.size()) : bytes_.size();
        const std::size_t count =
            offset < end ? static_cast<std::size_t>(std::min<std::uint64_t>(destination.size(), end - offset)) : 0;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offset), count, destination.begin());
        return count;
    }

private:
    std::vector<std::uint8_t> bytes_;
    std::uint64_t from_;
    bool cut_ = false;
};

TEST(Conversion, AFileCutWhileReadInBandsEndsWithAReadError)
{
    const std::vector<std::uint8_t> bmp = pictureFile(1000, 900, 8);
    const std::uint64_t pixels = bmp.size() - 1078;
    for (const std::uint64_t from : {std::uint64_t{1078} + 5, 1078 + pixels / 3, 1078 + pixels / 2, bmp.size() - 1}) {
        for (const unsigned threads : {1U, 2U, 3U, 8U}) {
            Settings settings;
            settings.mode = 2;
            CutSource input(bmp, from);
            PreparedPicture prepared(settings, input);
            input.cut();
            std::vector<std::uint8_t> file;
            try {
                Conversion(settings, prepared.picture(), prepared.plan(), stdout, threads)
                    .convertLines(prepared.reader(), file);
                ADD_FAILURE() << "cut at " << from << ", " << threads << " threads: no failure";
            } catch (const Failure& failure) {
                EXPECT_EQ(failure.message(), Message::FileReadError)
                    << "cut at " << from << ", " << threads << " threads";
            }
        }
    }
}

}  // namespace
