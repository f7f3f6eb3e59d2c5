// The line loop with the fast accumulation must write the same file as the plain loop: every
// sampled row of the same walk added with accumulateRow, each finished line encoded and written
// on the same thread. This checks that the pending sums reach the cells before each line is
// encoded, and that nothing of one line leaks into the next.
#include "app/convert_picture.h"
#include "resample/row_walk.h"
#include "bmp/bmp_reader.h"
#include "core/bsave_header.h"
#include "core/colour_line.h"
#include "core/screen_layout.h"
#include "encode/line/encode_line.h"
#include "resample/accumulate_row.h"
#include "resample/average_cells.h"
#include "support/bmp_builder.h"

#include <gtest/gtest.h>

#include <span>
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

}  // namespace
