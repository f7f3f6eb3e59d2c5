/*
 * Finds the orientation in an EXIF block and falls back to 1 when it cannot be read.
 * exifOrientation strips the optional prefix, and orientationTag walks the first directory,
 * reading through TiffBytes. A failed read comes back as an empty optional, which ends the search.
 */
#include "picture/exif_orientation.h"

#include <algorithm>
#include <array>
#include <optional>

namespace kavrilo {

namespace {

constexpr std::uint16_t TIFF_MAGIC = 42;
constexpr std::uint16_t ORIENTATION_TAG = 0x0112;
constexpr std::uint16_t SHORT_TYPE = 3;
constexpr std::size_t ENTRY_BYTES = 12;

// Reads the block in its byte order; every read is tested against the end of the block.
class TiffBytes {
public:
    TiffBytes(std::span<const std::uint8_t> block, bool bigEndian) : block_(block), bigEndian_(bigEndian) {}

    std::optional<std::uint32_t> get(std::uint64_t offset, std::size_t bytes) const
    {
        // The offset is tested first so that the subtraction cannot wrap; offset + bytes is never
        // formed.
        if (offset > block_.size() || block_.size() - offset < bytes) {
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < bytes; ++i) {
            // The most significant byte is taken first in either order: little-endian 2A 00 is
            // read from its end, as 00 then 2A, giving 42. At most 4 bytes fit the value.
            const std::uint32_t byte = block_[offset + (bigEndian_ ? i : bytes - 1 - i)];
            value = value << 8 | byte;
        }
        return value;
    }

private:
    std::span<const std::uint8_t> block_;
    bool bigEndian_;
};

std::optional<std::uint16_t> orientationTag(std::span<const std::uint8_t> tiff)
{
    if (tiff.size() < 8 || tiff[0] != tiff[1] || (tiff[0] != 'I' && tiff[0] != 'M')) {
        return std::nullopt;
    }
    const TiffBytes bytes(tiff, tiff[0] == 'M');
    const auto magic = bytes.get(2, 2);
    const auto directory = bytes.get(4, 4);
    // An empty magic compares unequal to the constant, so this also covers a failed read.
    if (magic != TIFF_MAGIC || !directory) {
        return std::nullopt;
    }
    const auto entries = bytes.get(*directory, 2);
    if (!entries) {
        return std::nullopt;
    }
    for (std::uint32_t index = 0; index < *entries; ++index) {
        // The sum is made in 64 bits, since a directory offset near 2^32 would wrap to a low
        // address and pass the bounds test.
        const std::uint64_t entry = std::uint64_t{*directory} + 2 + ENTRY_BYTES * index;
        const auto tag = bytes.get(entry, 2);
        if (!tag) {
            return std::nullopt;  // the directory runs past the end of the block
        }
        if (*tag == ORIENTATION_TAG) {
            const auto value = bytes.get(entry + 8, 2);
            // The first entry with this tag decides: if its type or count is wrong, the search
            // ends without trying later ones.
            if (bytes.get(entry + 2, 2) != SHORT_TYPE || bytes.get(entry + 4, 4) != 1U || !value) {
                return std::nullopt;
            }
            return static_cast<std::uint16_t>(*value);
        }
    }
    return std::nullopt;
}

}  // namespace

Orientation exifOrientation(std::span<const std::uint8_t> block)
{
    if (block.size() >= EXIF_PREFIX.size() && std::equal(EXIF_PREFIX.begin(), EXIF_PREFIX.end(), block.begin())) {
        block = block.subspan(EXIF_PREFIX.size());
    }
    return orientationFromExif(orientationTag(block).value_or(1));
}

}  // namespace kavrilo
