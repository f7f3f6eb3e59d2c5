// Our ZX0 and Pletter packers and unpackers on the shared vectors: every reference stream unpacks
// to its input, every stream we write unpacks to its input, and ours are at most 1 % longer than
// the reference packers' optimal ones (the figures are printed).
#include "support/pack_vectors.h"
#include "support/test_names.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace kavrilo;

namespace {

// Runs every pack format over the shared vectors, one parameterised test per format. The fixture
// skips a test when the list of names is empty, since its loop would otherwise run no checks and
// pass. One suite starts from the reference streams, the other packs each input first and then
// compares lengths as well.
class Vectors : public testing::TestWithParam<PackFormat> {
protected:
    void SetUp() override
    {
        if (vectorNames().empty()) {
            GTEST_SKIP() << "no vectors in " << VECTORS_DIR;
        }
    }
};

// The two suites add nothing to the fixture; they are separate types so that each can be
// instantiated with its own list, packFormats() or ownFormats().
class ReferenceStreams : public Vectors {};
class OwnStreams : public Vectors {};

TEST_P(ReferenceStreams, UnpackToTheirInputs)
{
    for (const std::string& name : vectorNames()) {
        SCOPED_TRACE(name);
        const UnpackResult result = GetParam().unpack(referenceStream(GetParam(), name), UNPACK_LIMIT);
        ASSERT_EQ(result.outcome, UnpackOutcome::Unpacked);
        EXPECT_EQ(result.bytes, vectorInput(name));
    }
}

TEST_P(OwnStreams, UnpackToTheirInputsAndAreAtMostOnePercentLongerThanTheReference)
{
    std::size_t referenceTotal = 0;
    std::size_t ownTotal = 0;
    std::printf("%-24s %8s %9s %8s\n", GetParam().folder.c_str(), "input", "reference", "ours");
    for (const std::string& name : vectorNames()) {
        SCOPED_TRACE(name);
        const Bytes input = vectorInput(name);
        const PackResult packed = GetParam().pack(input);
        // A failed ASSERT leaves the test body, so later vectors are not tried and the totals are
        // not printed.
        ASSERT_EQ(packed.outcome, PackOutcome::Packed);
        const UnpackResult unpacked = GetParam().unpack(packed.bytes, UNPACK_LIMIT);
        ASSERT_EQ(unpacked.outcome, UnpackOutcome::Unpacked);
        EXPECT_EQ(unpacked.bytes, input);
        const std::size_t reference = referenceStream(GetParam(), name).size();
        // Whole-number arithmetic avoids rounding: a reference of 200 bytes allows 202 (20200 <=
        // 20200) but not 203. Below 100 bytes no extra byte is allowed: 100 * 100 exceeds 99 * 101
        // = 9999.
        EXPECT_LE(packed.bytes.size() * 100, reference * 101) << "reference " << reference;
        std::printf("%-24s %8zu %9zu %8zu\n", name.c_str(), input.size(), reference, packed.bytes.size());
        referenceTotal += reference;
        ownTotal += packed.bytes.size();
    }
    std::printf("%-24s %8s %9zu %8zu\n", "all", "", referenceTotal, ownTotal);
}

const auto FORMAT_NAME = [](const auto& info) { return testName(info.param.folder); };
INSTANTIATE_TEST_SUITE_P(Formats, ReferenceStreams, testing::ValuesIn(packFormats()), FORMAT_NAME);
INSTANTIATE_TEST_SUITE_P(Formats, OwnStreams, testing::ValuesIn(ownFormats()), FORMAT_NAME);

}  // namespace
