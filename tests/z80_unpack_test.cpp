// Our Z80 unpackers on the emulator: every stream of their format, the reference packers' and
// ours, unpacks to its input byte for byte (and ours also into video memory, through a VDP), the routine returns with DE just past the data and
// reads the stream to its end (Pletter: but for the packer's last byte when it holds nothing
// but the 1 after the end code), and on the flat memory changes no byte outside the data and the
// stack.
#include "support/pack_vectors.h"
#include "support/test_names.h"
#include "support/z80_machine.h"

#include <gtest/gtest.h>

using namespace kavrilo;

namespace {

struct Z80Case {
    std::string folder;        // of the reference streams, in packFormats()
    std::string routine;       // the assembled routine's name in the build
    std::size_t streamStart;   // bytes before where the routine is called
    std::size_t unreadAtMost;  // stream bytes at the end that the routine may leave unread
};

void PrintTo(const Z80Case& z80Case, std::ostream* out) { *out << z80Case.folder; }

const std::vector<Z80Case> Z80_CASES{
    {"zx0", "zx0_unpack", 0, 0},
    {"zx0-quick", "zx0_unpack", 0, 0},
    {"pletter", "pletter_unpack", 0, 1},
    {"pletter-s", "pletter_unpack", 2, 1},  // called two bytes in, past the length
};

const PackFormat& formatOf(const Z80Case& z80Case)
{
    return *std::find_if(packFormats().begin(), packFormats().end(),
                         [&](const PackFormat& format) { return format.folder == z80Case.folder; });
}

void expectUnpacked(const Z80Routine& routine, const Z80Case& z80Case, const Bytes& stream, const Bytes& input)
{
    const std::span<const std::uint8_t> called = std::span(stream).subspan(z80Case.streamStart);
    const Z80Memory memory = fitsFlat(routine, called.size(), input.size()) ? Z80Memory::Flat : Z80Memory::Separate;
    SCOPED_TRACE(memory == Z80Memory::Flat ? "flat memory" : "separate memories");
    const Z80Outcome outcome = runZ80Unpacker(routine, called, input.size(), memory);
    ASSERT_TRUE(outcome.returned);
    EXPECT_EQ(outcome.data, input);
    EXPECT_EQ(outcome.endDE, static_cast<std::uint16_t>(input.size()));
    EXPECT_LE(outcome.streamBytesRead, called.size());
    EXPECT_GE(outcome.streamBytesRead + z80Case.unreadAtMost, called.size());
    EXPECT_TRUE(outcome.touchedOnlyItsOwn);
}

class Z80Unpacker : public testing::TestWithParam<Z80Case> {
protected:
    void SetUp() override
    {
        if (vectorNames().empty()) {
            GTEST_SKIP() << "no vectors in " << VECTORS_DIR;
        }
        const std::filesystem::path assembled = KAVRILO_Z80_DIR;
        routine_ = loadZ80Routine(assembled / (GetParam().routine + ".bin"), assembled / (GetParam().routine + ".sym"));
    }

    Z80Routine routine_;
};

class Z80UnpackerOnOurStreams : public Z80Unpacker {};

TEST_P(Z80Unpacker, UnpacksTheReferenceStreams)
{
    for (const std::string& name : vectorNames()) {
        SCOPED_TRACE(name);
        expectUnpacked(routine_, GetParam(), referenceStream(formatOf(GetParam()), name), vectorInput(name));
    }
}

TEST_P(Z80UnpackerOnOurStreams, UnpacksOurStreams)
{
    const PackFormat& format = formatOf(GetParam());
    for (const std::string& name : vectorNames()) {
        SCOPED_TRACE(name);
        const Bytes input = vectorInput(name);
        expectUnpacked(routine_, GetParam(), format.pack(input).bytes, input);
    }
}

std::vector<Z80Case> casesWeWrite()
{
    std::vector<Z80Case> cases;
    std::copy_if(Z80_CASES.begin(), Z80_CASES.end(), std::back_inserter(cases),
                 [](const Z80Case& z80Case) { return static_cast<bool>(formatOf(z80Case).pack); });
    return cases;
}

// The video memory forms, on our streams of every vector that fits: data of at most 16 KB for the
// MSX's form, which may not write R#14, of at most 64 KB for the MSX2's, and streams that fit below
// the routine. The VDP of the test never carries its address into R#14, so data that passes 16 KB
// lands right only where the unpacker sets R#14 itself.
TEST(Z80VramUnpacker, UnpacksOurStreamsIntoVideoMemory)
{
    if (vectorNames().empty()) {
        GTEST_SKIP() << "no vectors in " << VECTORS_DIR;
    }
    struct VramCase {
        std::string folder;
        std::string routine;
        std::size_t mostData;
        bool writesRegister14;
    };
    const VramCase cases[] = {
        {"zx0", "vram1_zx0_unpack", 0x4000, false},
        {"zx0", "vram2_zx0_unpack", 0x10000, true},
        {"pletter", "vram1_pletter_unpack", 0x4000, false},
        {"pletter", "vram2_pletter_unpack", 0x10000, true},
    };
    const std::filesystem::path assembled = KAVRILO_Z80_DIR;
    for (const VramCase& vramCase : cases) {
        SCOPED_TRACE(vramCase.routine);
        const Z80Routine routine =
            loadZ80Routine(assembled / (vramCase.routine + ".bin"), assembled / (vramCase.routine + ".sym"));
        const PackFormat& format = *std::find_if(packFormats().begin(), packFormats().end(),
                                                 [&](const PackFormat& f) { return f.folder == vramCase.folder; });
        std::size_t run = 0;
        for (const std::string& name : vectorNames()) {
            const Bytes input = vectorInput(name);
            const Bytes stream = format.pack(input).bytes;
            if (input.size() > vramCase.mostData || stream.size() > routine.origin) {
                continue;
            }
            SCOPED_TRACE(name);
            ++run;
            const Z80Outcome outcome = runZ80VramUnpacker(routine, stream, input.size(), vramCase.writesRegister14);
            ASSERT_TRUE(outcome.returned);
            EXPECT_EQ(outcome.data, input);
            EXPECT_EQ(outcome.endDE, static_cast<std::uint16_t>(input.size()));
            EXPECT_TRUE(outcome.touchedOnlyItsOwn);
        }
        EXPECT_GE(run, 10u);
    }
}

const auto CASE_NAME = [](const auto& info) { return testName(info.param.folder); };
INSTANTIATE_TEST_SUITE_P(Formats, Z80Unpacker, testing::ValuesIn(Z80_CASES), CASE_NAME);
INSTANTIATE_TEST_SUITE_P(Formats, Z80UnpackerOnOurStreams, testing::ValuesIn(casesWeWrite()), CASE_NAME);

}  // namespace
