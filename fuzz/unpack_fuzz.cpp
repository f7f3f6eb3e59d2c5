// Fuzz target for the packers and unpackers: the first byte chooses the form (ZX0 current or
// classic, Pletter with or without its length in front) and the output limit, the rest is both a
// stream and data. Every outcome must be one of these:
//   - the rest as a stream: unpacked to at most the limit, and to exactly its bytes again under a
//     limit of their size, while a limit one byte smaller refuses it as too long; or refused with
//     no bytes;
//   - the rest as data: packed (or refused when empty), and that stream unpacked to the data.
// Anything else (a sanitizer report, a failed check) is a finding.
#include "pack/pletter_pack.h"
#include "pack/pletter_unpack.h"
#include "pack/zx0_pack.h"
#include "pack/zx0_unpack.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

using namespace kavrilo;

namespace {

void require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "unpack fuzz: %s\n", what);
        std::abort();
    }
}

enum class Form : std::uint8_t { Zx0, Zx0Classic, Pletter, PletterWithLength };
constexpr unsigned FORMS = 4;

UnpackResult unpack(Form form, std::span<const std::uint8_t> stream, std::size_t limit)
{
    switch (form) {
    case Form::Zx0:
        return unpackZx0(stream, Zx0Version::Current, limit);
    case Form::Zx0Classic:
        return unpackZx0(stream, Zx0Version::Classic, limit);
    case Form::Pletter:
        return unpackPletter(stream, PletterLength::None, limit);
    case Form::PletterWithLength:
        return unpackPletter(stream, PletterLength::InFront, limit);
    }
    std::abort();
}

PackResult pack(Form form, std::span<const std::uint8_t> data)
{
    switch (form) {
    case Form::Zx0:
        return packZx0(data, Zx0Version::Current);
    case Form::Zx0Classic:
        return packZx0(data, Zx0Version::Classic);
    case Form::Pletter:
        return packPletter(data, PletterLength::None);
    case Form::PletterWithLength:
        return packPletter(data, PletterLength::InFront);
    }
    std::abort();
}

void checkStream(Form form, std::span<const std::uint8_t> stream, std::size_t limit)
{
    const UnpackResult result = unpack(form, stream, limit);
    if (result.outcome != UnpackOutcome::Unpacked) {
        require(result.bytes.empty(), "bytes from a refused stream");
        return;
    }
    // Every stream holds at least one byte of data.
    require(!result.bytes.empty() && result.bytes.size() <= limit, "an output beyond its limit, or empty");
    const UnpackResult exact = unpack(form, stream, result.bytes.size());
    require(exact.outcome == UnpackOutcome::Unpacked && exact.bytes == result.bytes,
            "a limit of the output's own size changes it");
    require(unpack(form, stream, result.bytes.size() - 1).outcome == UnpackOutcome::TooLong,
            "a limit one byte short of the output is not refused as too long");
}

void checkRoundTrip(Form form, std::span<const std::uint8_t> data)
{
    const PackResult packed = pack(form, data);
    if (data.empty()) {
        require(packed.outcome == PackOutcome::EmptyInput, "an empty input packed");
        return;
    }
    // The fuzzer's inputs are far shorter than a literal run ZX0 cannot hold.
    require(packed.outcome == PackOutcome::Packed, "data not packed");
    const UnpackResult unpacked = unpack(form, packed.bytes, data.size());
    require(unpacked.outcome == UnpackOutcome::Unpacked &&
                std::equal(unpacked.bytes.begin(), unpacked.bytes.end(), data.begin(), data.end()),
            "a packed stream does not unpack to its data");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const auto form = static_cast<Form>(bytes[0] % FORMS);
    // Limits from 64 bytes to 64 KiB, the largest screen's, so that small ones are hit as well.
    const std::size_t limit = std::size_t{64} << (bytes[0] / FORMS % 11);
    const std::span<const std::uint8_t> rest(bytes + 1, size - 1);
    checkStream(form, rest, limit);
    checkRoundTrip(form, rest);
    return 0;
}
