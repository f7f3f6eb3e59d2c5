// WebP input: lossy and lossless, with and without alpha, and the first frame of an animation over
// its canvas, read as the pixels that libwebp decodes (alpha laid onto black); damaged files, the
// size limits and the memory ceiling.
#include "support/bmp_builder.h"
#include "support/conversion_run.h"
#include "support/picture_writers.h"
#include "support/twin_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace kavrilo;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Colour levels that a 0, 85, 170 or 255 alpha scales exactly, smooth enough for lossy coding.
WebpPicture makeWebp(std::uint32_t width, std::uint32_t height, bool lossless, bool alpha, std::uint32_t seed = 0)
{
    WebpPicture picture;
    picture.width = width;
    picture.height = height;
    picture.lossless = lossless;
    picture.alpha = alpha;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            picture.samples.push_back(static_cast<std::uint8_t>(15 * ((x + seed) / 3 % 18)));
            picture.samples.push_back(static_cast<std::uint8_t>(15 * ((y + x / 5) % 18)));
            picture.samples.push_back(static_cast<std::uint8_t>(15 * ((x + y + seed) / 4 % 18)));
            if (alpha) {
                picture.samples.push_back(static_cast<std::uint8_t>(85 * ((x / 4 + y / 3) % 4)));
            }
        }
    }
    return picture;
}

// A colour scaled by an alpha, to the nearest whole value.
std::uint8_t overBlack(std::uint8_t colour, std::uint8_t alpha)
{
    return static_cast<std::uint8_t>((colour * alpha + 127) / 255);
}

// The decoded frame of a still WebP placed on a black picture of the given size.
void placeDecoded(const Bytes& webp, std::uint32_t left, std::uint32_t top, BmpBuilder& twin)
{
    WebPSize size = webpSize(webp);
    const Bytes decoded = decodeWebp(webp);
    const std::size_t channels = decoded.size() / (std::size_t{size.width} * size.height);
    for (std::uint32_t y = 0; y < size.height; ++y) {
        for (std::uint32_t x = 0; x < size.width; ++x) {
            const std::uint8_t* pixel = decoded.data() + channels * (std::size_t{y} * size.width + x);
            const std::uint8_t alpha = channels == 4 ? pixel[3] : 255;
            twin.pixel(left + x, top + y, Colour{overBlack(pixel[0], alpha), overBlack(pixel[1], alpha), overBlack(pixel[2], alpha)});
        }
    }
}

Bytes decodedTwin(const Bytes& webp)
{
    const WebPSize size = webpSize(webp);
    BmpBuilder twin(size.width, size.height, 24);
    placeDecoded(webp, 0, 0, twin);
    return twin.bytes();
}

struct WebpCase {
    const char* name;
    bool lossless;
    bool alpha;
};

}  // namespace

class WebpKinds : public testing::TestWithParam<WebpCase> {};

TEST_P(WebpKinds, ReadAsTheDecodedPixels)
{
    for (const auto& [width, height] : {std::pair{13U, 11U}, std::pair{1U, 1U}, std::pair{300U, 250U}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        const Bytes webp = writeWebp(makeWebp(width, height, GetParam().lossless, GetParam().alpha));
        expectTwins(webp, decodedTwin(webp));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, WebpKinds,
                         testing::Values(WebpCase{"lossy", false, false}, WebpCase{"lossyAlpha", false, true},
                                         WebpCase{"lossless", true, false}, WebpCase{"losslessAlpha", true, true}),
                         [](const testing::TestParamInfo<WebpCase>& info) { return std::string(info.param.name); });

TEST(WebpKinds, LosslessAlphaIsLaidOntoBlack)
{
    // Exact levels, so the twin needs no decoder: colour x alpha / 255 onto black.
    const WebpPicture picture = makeWebp(17, 9, true, true);
    BmpBuilder twin(17, 9, 24);
    for (std::uint32_t y = 0; y < 9; ++y) {
        for (std::uint32_t x = 0; x < 17; ++x) {
            const std::uint8_t* pixel = picture.samples.data() + 4 * (std::size_t{y} * 17 + x);
            twin.pixel(x, y, Colour{static_cast<std::uint8_t>(pixel[0] * pixel[3] / 255),
                                    static_cast<std::uint8_t>(pixel[1] * pixel[3] / 255),
                                    static_cast<std::uint8_t>(pixel[2] * pixel[3] / 255)});
        }
    }
    expectTwins(writeWebp(picture), twin.bytes());
}

TEST(WebpAnimation, ShowsTheFirstFrameOverItsCanvas)
{
    const Bytes first = writeWebp(makeWebp(20, 10, false, true, 1));
    const Bytes second = writeWebp(makeWebp(40, 30, true, false, 2));
    const Bytes covering = writeWebp(makeWebp(40, 30, true, false, 3));
    BmpBuilder twin(40, 30, 24);
    placeDecoded(first, 6, 4, twin);
    expectTwins(writeWebpAnimation(40, 30, {{first, 6, 4}, {second, 0, 0}}), twin.bytes());
    expectTwins(writeWebpAnimation(40, 30, {{covering, 0, 0}, {first, 6, 4}}), decodedTwin(covering));
}

TEST(WebpSizes, HaveTheLimitsAndMessagesOfBmp)
{
    const Bytes small = writeWebp(makeWebp(8, 8, true, false));
    EXPECT_EQ(messageOf(withLosslessWebpSizes(small, 16384, 5)), "Too large sizeX.");
    EXPECT_EQ(messageOf(withLosslessWebpSizes(small, 5, 16384)), "Too large sizeY.");
}

TEST(WebpMemory, APictureWhoseDecoderNeedsMoreThanTheCeilingIsRefusedBeforeDecoding)
{
    // 16383 x 16383 lossless: 3 bytes a pixel decoded and 4 of libwebp's own, 1.9 GB. The file
    // holds only the pixels of 8 x 8, so an attempt to decode it would end in a read error.
    const Bytes small = writeWebp(makeWebp(8, 8, true, false));
    EXPECT_EQ(messageOf(withLosslessWebpSizes(small, 16383, 16383)), "Not enough memory.");
    EXPECT_EQ(messageOf(withLosslessWebpSizes(small, 9000, 9000)), "File read error.");  // 567 MB
}

// A lossy WebP with alpha whose ALPH chunk holds, as its losslessly coded alpha plane, the image
// stream of a lossless WebP of the same size (which follows its 5-byte header at byte 25).
Bytes withAlphaOf(const Bytes& lossyWithAlpha, const Bytes& lossless)
{
    constexpr std::size_t RIFF_HEADER = 12;
    constexpr std::size_t LOSSLESS_STREAM = 25;
    Bytes alpha{0x01};  // no filter, lossless
    alpha.insert(alpha.end(), lossless.begin() + LOSSLESS_STREAM, lossless.end());
    Bytes webp(lossyWithAlpha.begin(), lossyWithAlpha.begin() + RIFF_HEADER);
    for (std::size_t at = RIFF_HEADER; at + 8 <= lossyWithAlpha.size();) {
        const std::uint32_t size = lossyWithAlpha[at + 4] | lossyWithAlpha[at + 5] << 8 | lossyWithAlpha[at + 6] << 16 |
                                   static_cast<std::uint32_t>(lossyWithAlpha[at + 7]) << 24;
        const std::size_t next = at + 8 + size + (size & 1);
        if (std::equal(lossyWithAlpha.begin() + static_cast<std::ptrdiff_t>(at), lossyWithAlpha.begin() + static_cast<std::ptrdiff_t>(at) + 4, "ALPH")) {
            webp.insert(webp.end(), {'A', 'L', 'P', 'H', 0, 0, 0, 0});
            put32le(webp, webp.size() - 4, static_cast<std::uint32_t>(alpha.size()));
            webp.insert(webp.end(), alpha.begin(), alpha.end());
            if (alpha.size() % 2 != 0) {
                webp.push_back(0);
            }
        } else {
            webp.insert(webp.end(), lossyWithAlpha.begin() + static_cast<std::ptrdiff_t>(at), lossyWithAlpha.begin() + static_cast<std::ptrdiff_t>(next));
        }
        at = next;
    }
    put32le(webp, 4, static_cast<std::uint32_t>(webp.size() - 8));
    return webp;
}

TEST(WebpMemory, TheTablesOfALosslessBitstreamCountTowardTheCeiling)
{
    // 1024 x 1024 black pixels in 65536 blocks of 4 x 4, with a colour cache of 2048 entries: with
    // a group of prefix codes for every block, 290 KB of bitstream for which libwebp would build
    // 1.3 GB of tables, refused before anything is decoded; with 256 groups, 5 MB, converted. The
    // same holds for the bitstream of a lossy picture's alpha plane.
    const Bytes bomb = losslessWebpWithGroups(1024, 1024, 65536, 11);
    const Bytes fits = losslessWebpWithGroups(1024, 1024, 256, 11);
    EXPECT_EQ(messageOf(bomb), "Not enough memory.");
    expectTwins(fits, BmpBuilder(1024, 1024, 24).bytes());
    const Bytes lossy = writeWebp(makeWebp(1024, 1024, false, true));
    EXPECT_EQ(messageOf(withAlphaOf(lossy, bomb)), "Not enough memory.");
    // Its alpha all zero, the picture is black too.
    expectTwins(withAlphaOf(lossy, fits), BmpBuilder(1024, 1024, 24).bytes());
}

TEST(DamagedWebp, IsAReadError)
{
    const Bytes lossy = writeWebp(makeWebp(40, 24, false, false));
    const Bytes lossless = writeWebp(makeWebp(40, 24, true, true));
    const Bytes animation = writeWebpAnimation(40, 30, {{lossy, 0, 0}, {lossless, 0, 0}});
    std::vector<std::pair<const char*, Bytes>> cases;
    for (const Bytes* webp : {&lossy, &lossless, &animation}) {
        cases.emplace_back("cut inside the header", Bytes(webp->begin(), webp->begin() + 16));
        cases.emplace_back("cut inside the first chunk", Bytes(webp->begin(), webp->begin() + 26));
        cases.emplace_back("cut in the middle", Bytes(webp->begin(), webp->begin() + static_cast<std::ptrdiff_t>(webp->size() / 2)));
        Bytes longer = *webp;
        longer[4] = static_cast<std::uint8_t>(longer[4] + 2);  // the RIFF size past the end of the file
        cases.emplace_back("RIFF size past the end", longer);
        Bytes badChunk = *webp;
        badChunk[16] = 0xFF;  // the first chunk's size past the RIFF size
        badChunk[17] = 0xFF;
        cases.emplace_back("chunk past the RIFF size", badChunk);
    }
    Bytes signature = lossy;
    signature[23] ^= 0x55;  // the VP8 start code 9D 01 2A
    cases.emplace_back("lossy start code damaged", signature);
    for (const auto& [what, webp] : cases) {
        EXPECT_EQ(messageOf(webp), "File read error.") << what;
    }
}
