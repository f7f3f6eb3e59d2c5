// The packers and unpackers without the shared vectors: the smallest streams byte for byte as the
// reference packers write them, the refusal of an empty input, and the unpackers on hostile
// streams: each kind of bad stream told by its outcome, every cut-off stream refused as cut short,
// and every flipped bit either refused or unpacked within the limit.
#include "support/pack_vectors.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace kavrilo;

namespace {

Bytes repeated(std::uint8_t byte, std::size_t count) { return Bytes(count, byte); }

Bytes alternating(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i) {
        bytes[i] = i % 2 == 0 ? 0x12 : 0x34;
    }
    return bytes;
}

// Text whose lines repeat with small changes, so that every kind of block occurs.
Bytes mixedData()
{
    std::string text;
    std::mt19937 random(7);
    for (int line = 0; line < 60; ++line) {
        text += "line " + std::to_string(line % 7) + ": the cat sat on the mat ";
        text += std::to_string(random() % 1000) + "\n";
    }
    Bytes bytes(text.begin(), text.end());
    for (int i = 0; i < 300; ++i) {
        bytes.push_back(static_cast<std::uint8_t>(random()));
    }
    return bytes;
}

struct SmallStream {
    std::string format;  // a folder of packFormats()
    Bytes input;
    Bytes stream;
};

const PackFormat& formatNamed(const std::string& folder)
{
    return *std::find_if(packFormats().begin(), packFormats().end(),
                         [&](const PackFormat& format) { return format.folder == folder; });
}

// The table of the vectors' README: the reference packers' smallest streams.
const std::vector<SmallStream> SMALL_STREAMS{
    {"zx0", {0xA5}, {0xD5, 0xA5, 0x55, 0x60}},
    {"zx0", {0x00, 0xFF}, {0x35, 0x00, 0xFF, 0x55, 0x58}},
    {"zx0", {0x5A, 0x5A}, {0xB5, 0x5A, 0x55, 0x58}},
    {"zx0", repeated(0x5A, 256), {0x95, 0x5A, 0x55, 0xD5, 0x55, 0x60}},
    {"zx0", repeated(0x11, 65536), {0x95, 0x11, 0x55, 0x55, 0x55, 0xD5, 0x55, 0x60}},
    {"zx0", alternating(16384), {0x3D, 0x12, 0x34, 0xFC, 0x55, 0x55, 0x47, 0x55, 0x55, 0x80}},
    {"zx0-classic", {0xA5}, {0xC0, 0xA5, 0x00, 0x20}},
    {"zx0-classic", {0x00, 0xFF}, {0x30, 0x00, 0xFF, 0x00, 0x08}},
    {"zx0-classic", {0x5A, 0x5A}, {0xB0, 0x5A, 0x00, 0x08}},
    {"zx0-classic", repeated(0x5A, 256), {0x95, 0x5A, 0x55, 0xC0, 0x00, 0x20}},
    {"zx0-classic", repeated(0x11, 65536), {0x95, 0x11, 0x55, 0x55, 0x55, 0xC0, 0x00, 0x20}},
    {"zx0-classic", alternating(16384), {0x3D, 0x12, 0x34, 0xFC, 0x55, 0x55, 0x47, 0x00, 0x00, 0x80}},
    {"pletter", {0xA5}, {0x1F, 0xA5, 0xFF, 0xFF, 0xFF, 0xF8}},
    {"pletter", {0x00, 0xFF}, {0x0F, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFC}},
    {"pletter", {0x5A, 0x5A}, {0x0F, 0x5A, 0x5A, 0xFF, 0xFF, 0xFF, 0xFC}},
    {"pletter", repeated(0x5A, 256), {0x1F, 0x5A, 0xFF, 0x9F, 0x00, 0xFF, 0xFF, 0xFF, 0xF8}},
    {"pletter", repeated(0x11, 65536), {0x1F, 0x11, 0xFF, 0xFF, 0xFF, 0x9F, 0x00, 0xFF, 0xFF, 0xFF, 0xF8}},
    {"pletter", alternating(16384), {0x0F, 0x12, 0x34, 0xFF, 0xFF, 0xF6, 0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}},
    // The length in front keeps its low 16 bits.
    {"pletter-s", {0xA5}, {0x01, 0x00, 0x1F, 0xA5, 0xFF, 0xFF, 0xFF, 0xF8}},
    {"pletter-s", repeated(0x11, 65536),
     {0x00, 0x00, 0x1F, 0x11, 0xFF, 0xFF, 0xFF, 0x9F, 0x00, 0xFF, 0xFF, 0xFF, 0xF8}},
};

TEST(PackStreams, SmallestStreamsAreTheReferencePackersOwn)
{
    for (const SmallStream& small : SMALL_STREAMS) {
        SCOPED_TRACE(small.format + ", " + std::to_string(small.input.size()) + " bytes");
        const PackFormat& format = formatNamed(small.format);
        const PackResult packed = format.pack(small.input);
        ASSERT_EQ(packed.outcome, PackOutcome::Packed);
        EXPECT_EQ(packed.bytes, small.stream);
        const UnpackResult unpacked = format.unpack(small.stream, UNPACK_LIMIT);
        ASSERT_EQ(unpacked.outcome, UnpackOutcome::Unpacked);
        EXPECT_EQ(unpacked.bytes, small.input);
    }
}

TEST(PackStreams, EmptyInputIsRefused)
{
    for (const PackFormat& format : packFormats()) {
        if (format.pack) {
            SCOPED_TRACE(format.folder);
            const PackResult packed = format.pack(Bytes{});
            EXPECT_EQ(packed.outcome, PackOutcome::EmptyInput);
            EXPECT_TRUE(packed.bytes.empty());
        }
    }
}

// 66,281 bytes in which no byte follows an equal one and no two bytes recur within 65,280 bytes:
// the nodes of a walk through every ordered pair of different bytes once, and its start again.
Bytes withoutCopies()
{
    std::vector<unsigned> nextTo(256, 0);
    std::vector<std::uint8_t> walk;
    std::vector<std::uint8_t> open{0};
    while (!open.empty()) {
        const std::uint8_t from = open.back();
        if (nextTo[from] == from) {
            ++nextTo[from];
        }
        if (nextTo[from] < 256) {
            open.push_back(static_cast<std::uint8_t>(nextTo[from]++));
        } else {
            walk.push_back(from);
            open.pop_back();
        }
    }
    Bytes bytes(walk.rbegin(), walk.rend());
    bytes.insert(bytes.end(), bytes.begin() + 1, bytes.begin() + 1001);
    return bytes;
}

TEST(PackStreams, ZX0RefusesALiteralRunThatNoCopyCanBreak)
{
    const Bytes data = withoutCopies();
    ASSERT_EQ(data.size(), 66281u);
    EXPECT_EQ(packZx0(data, Zx0Version::Current).outcome, PackOutcome::LiteralRunTooLong);
    EXPECT_EQ(packZx0(std::span(data).first(65535), Zx0Version::Current).outcome, PackOutcome::Packed);
    // Pletter has no literal runs: every byte a literal of its own.
    const PackResult pletter = packPletter(data, PletterLength::None);
    ASSERT_EQ(pletter.outcome, PackOutcome::Packed);
    EXPECT_EQ(unpackPletter(pletter.bytes, PletterLength::None, data.size()).bytes, data);
}

struct HostileStream {
    std::string name;
    std::string format;
    Bytes stream;
    UnpackOutcome outcome;
    std::size_t limit = UNPACK_LIMIT;
};

const std::vector<HostileStream> HOSTILE_STREAMS{
    {"zx0 empty", "zx0", {}, UnpackOutcome::CutShort},
    {"zx0 literal without its byte", "zx0", {0xD5}, UnpackOutcome::CutShort},
    {"zx0 byte after the end", "zx0", {0xD5, 0xA5, 0x55, 0x60, 0x00}, UnpackOutcome::BytesAfterEnd},
    // Literal A5, then offset 2 (high 1, low FD) for 2 bytes, with one byte written.
    {"zx0 copy from before the start", "zx0", {0xE0, 0xA5, 0xFD}, UnpackOutcome::OffsetBeforeStart},
    // A literal length of 17 bits.
    {"zx0 length past 16 bits", "zx0", {0x00, 0x00, 0x00, 0x00, 0x00}, UnpackOutcome::BadCode},
    // After literal A5, a new offset whose high part is 257 (v2 inverts its value bits).
    {"zx0 offset past the end code", "zx0", {0xD5, 0xA5, 0x55, 0x20}, UnpackOutcome::BadCode},
    {"zx0 output past the limit", "zx0", {0x95, 0x5A, 0x55, 0xD5, 0x55, 0x60}, UnpackOutcome::TooLong, 255},
    {"zx0 literal past the limit", "zx0", {0x35, 0x00, 0xFF, 0x55, 0x58}, UnpackOutcome::TooLong, 1},
    {"zx0 classic read as current", "zx0", {0xC0, 0xA5, 0x00, 0x20}, UnpackOutcome::BadCode},
    {"pletter empty", "pletter", {}, UnpackOutcome::CutShort},
    {"pletter without the first byte", "pletter", {0x1F}, UnpackOutcome::CutShort},
    {"pletter mode 7", "pletter", {0xDF, 0xA5, 0xFF, 0xFF, 0xFF, 0xF8}, UnpackOutcome::BadCode},
    {"pletter end cut short", "pletter", {0x1F, 0xA5, 0xFF, 0xFF}, UnpackOutcome::CutShort},
    {"pletter two bytes after the end", "pletter", {0x1F, 0xA5, 0xFF, 0xFF, 0xFF, 0xF8, 0x00, 0x00},
     UnpackOutcome::BytesAfterEnd},
    // A5, then a copy of 4 bytes from offset 2.
    {"pletter copy from before the start", "pletter", {0x1D, 0xA5, 0x01, 0xFF, 0xFF, 0xFF, 0xFF},
     UnpackOutcome::OffsetBeforeStart},
    {"pletter output past the limit", "pletter", {0x1F, 0x5A, 0xFF, 0x9F, 0x00, 0xFF, 0xFF, 0xFF, 0xF8},
     UnpackOutcome::TooLong, 255},
    {"pletter-s without its length", "pletter-s", {0x01}, UnpackOutcome::CutShort},
    {"pletter-s wrong length", "pletter-s", {0x02, 0x00, 0x1F, 0xA5, 0xFF, 0xFF, 0xFF, 0xF8},
     UnpackOutcome::LengthMismatch},
};

TEST(PackStreams, HostileStreamsAreToldByTheirOutcome)
{
    for (const HostileStream& hostile : HOSTILE_STREAMS) {
        SCOPED_TRACE(hostile.name);
        const UnpackResult result = formatNamed(hostile.format).unpack(hostile.stream, hostile.limit);
        EXPECT_EQ(result.outcome, hostile.outcome);
        EXPECT_TRUE(result.bytes.empty());
    }
}

class PackedStream : public testing::TestWithParam<PackFormat> {};

TEST_P(PackedStream, EveryCutOffStreamIsCutShort)
{
    const Bytes input = mixedData();
    const Bytes stream = GetParam().pack(input).bytes;
    ASSERT_EQ(GetParam().unpack(stream, UNPACK_LIMIT).bytes, input);
    for (std::size_t length = 0; length < stream.size(); ++length) {
        const UnpackResult result = GetParam().unpack(std::span(stream).first(length), UNPACK_LIMIT);
        // Pletter's last byte may hold nothing but the 1 the packer writes after the end code.
        if (result.outcome == UnpackOutcome::Unpacked && length == stream.size() - 1 &&
            GetParam().folder.starts_with("pletter")) {
            EXPECT_EQ(result.bytes, input);
            continue;
        }
        ASSERT_EQ(result.outcome, UnpackOutcome::CutShort) << length << " of " << stream.size() << " bytes";
        EXPECT_TRUE(result.bytes.empty());
    }
}

TEST_P(PackedStream, EveryFlippedBitIsRefusedOrUnpackedWithinTheLimit)
{
    const Bytes input = mixedData();
    const Bytes stream = GetParam().pack(input).bytes;
    const std::size_t limit = input.size() + 16;
    std::size_t refused = 0;
    for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
        Bytes flipped = stream;
        flipped[bit / 8] ^= static_cast<std::uint8_t>(0x80 >> bit % 8);
        const UnpackResult result = GetParam().unpack(flipped, limit);
        if (result.outcome == UnpackOutcome::Unpacked) {
            EXPECT_LE(result.bytes.size(), limit);
        } else {
            EXPECT_TRUE(result.bytes.empty());
            ++refused;
        }
    }
    // Most flips break the block structure; the few that only change a literal byte unpack.
    EXPECT_GT(refused, stream.size());
}

INSTANTIATE_TEST_SUITE_P(Formats, PackedStream, testing::ValuesIn(ownFormats()),
                         [](const auto& info) { return testName(info.param.folder); });

}  // namespace
