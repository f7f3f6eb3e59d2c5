/*
 * Packs a part's bytes for an output and unpacks such a stream again, choosing the packer by
 * Compression. packBytes and unpackBytes pair each value with the same Zx0Version or
 * PletterLength, so the two switches must change together, or a stream would be read in another
 * format than it was written in. Compression::None breaks out of both switches to a plain copy.
 */
#include "export/packed_bytes.h"

#include "core/failure.h"
#include "pack/pletter_pack.h"
#include "pack/pletter_unpack.h"
#include "pack/zx0_pack.h"
#include "pack/zx0_unpack.h"

namespace kavrilo {

namespace {

std::vector<std::uint8_t> packed(PackResult result)
{
    if (result.outcome != PackOutcome::Packed) {
        fail(Message::Unreachable);
    }
    // A member is not moved by a plain return, so std::move spares copying the packed bytes.
    return std::move(result.bytes);
}

}  // namespace

std::vector<std::uint8_t> packBytes(std::span<const std::uint8_t> bytes, Compression compression)
{
    switch (compression) {
    case Compression::None: break;
    case Compression::Zx0: return packed(packZx0(bytes, Zx0Version::Current));
    case Compression::Zx0Classic: return packed(packZx0(bytes, Zx0Version::Classic));
    case Compression::Pletter: return packed(packPletter(bytes, PletterLength::None));
    }
    return {bytes.begin(), bytes.end()};
}

UnpackResult unpackBytes(std::span<const std::uint8_t> stream, Compression compression, std::size_t limit)
{
    switch (compression) {
    case Compression::None: break;
    case Compression::Zx0: return unpackZx0(stream, Zx0Version::Current, limit);
    case Compression::Zx0Classic: return unpackZx0(stream, Zx0Version::Classic, limit);
    case Compression::Pletter: return unpackPletter(stream, PletterLength::None, limit);
    }
    // The limit also binds bytes that were never packed: with a limit of 100, 101 bytes give
    // TooLong and 100 pass.
    if (stream.size() > limit) {
        return {UnpackOutcome::TooLong, {}};
    }
    return {UnpackOutcome::Unpacked, {stream.begin(), stream.end()}};
}

std::string_view compressionDescription(Compression compression)
{
    switch (compression) {
    case Compression::None: return "not packed";
    case Compression::Zx0: return "ZX0";
    case Compression::Zx0Classic: return "ZX0 classic";
    case Compression::Pletter: return "Pletter 0.5";
    }
    return "";
}

}  // namespace kavrilo
