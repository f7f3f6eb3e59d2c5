#include "webp/lossless_tables.h"

#include "core/failure.h"

#include <algorithm>
#include <array>
#include <vector>

namespace kavrilo {

namespace {

constexpr std::uint32_t LITERALS = 256;
constexpr std::uint32_t LENGTH_PREFIXES = 24;
constexpr std::uint32_t DISTANCE_PREFIXES = 40;
constexpr std::uint32_t MAX_CODE_LENGTH = 15;
constexpr std::uint32_t MAX_CACHE_BITS = 11;
constexpr std::uint32_t LENGTH_SYMBOLS = 19;
// The order in which the lengths of the 19 length symbols are stored.
constexpr std::array<std::uint8_t, LENGTH_SYMBOLS> LENGTH_SYMBOL_ORDER{17, 18, 0, 1, 2,  3,  4,  5,  16, 6,
                                                                         7,  8,  9, 10, 11, 12, 13, 14, 15};
constexpr std::uint32_t REPEAT_PREVIOUS = 16;  // 16: 3 to 6 times the last non-zero length; 17, 18: zeros
constexpr std::array<std::uint32_t, 3> REPEAT_EXTRA_BITS{2, 3, 7};
constexpr std::array<std::uint32_t, 3> REPEAT_OFFSET{3, 3, 11};
constexpr std::uint32_t FIRST_PREVIOUS_LENGTH = 8;

enum TransformType : std::uint32_t { PREDICTOR = 0, CROSS_COLOUR = 1, SUBTRACT_GREEN = 2, COLOUR_INDEXING = 3 };

// libwebp's tables for one group: a two-level table with an 8-bit root for each of the five
// codes, whose size at most is what zlib's `enough` counts for codes of up to 15 bits: 630 entries
// for red, blue and alpha, 410 for the distances, and for green, by the colour cache's size log:
constexpr std::uint64_t FIXED_TABLE_ENTRIES = 630 * 3 + 410;
constexpr std::array<std::uint64_t, MAX_CACHE_BITS + 1> GREEN_TABLE_ENTRIES{654, 656, 658, 662,  670,  686,
                                                                              718, 782, 910, 1166, 1678, 2704};
constexpr std::uint64_t TABLE_ENTRY_BYTES = 4;
// Beside its tables, a group's record (five pointers, four flags and a packed table of 64 entries
// of 8 bytes: 568 bytes) and its place in the map from group numbers to the groups used.
constexpr std::uint64_t GROUP_RECORD_BYTES = 568 + 4;
constexpr std::uint64_t PIXEL_BYTES = 4;

// The bitstream's bits, least significant first; reading past its end is damage.
class Bits {
public:
    explicit Bits(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    std::uint32_t read(std::uint32_t count)
    {
        if (position_ + count > bytes_.size() * 8) {
            fail(Message::FileReadError);
        }
        std::uint64_t window = 0;
        const std::size_t first = position_ / 8;
        const std::size_t last = std::min(bytes_.size(), first + 8);
        for (std::size_t i = first; i < last; ++i) {
            window |= std::uint64_t{bytes_[i]} << (8 * (i - first));
        }
        const auto value = static_cast<std::uint32_t>(window >> (position_ % 8) & ((std::uint64_t{1} << count) - 1));
        position_ += count;
        return value;
    }

private:
    std::span<const std::uint8_t> bytes_;
    std::uint64_t position_ = 0;
};

// A canonical prefix code: the symbols in order of their code length, then of their value. A code
// of one symbol takes no bits; any other must be complete, as libwebp requires.
class PrefixCode {
public:
    explicit PrefixCode(std::span<const std::uint8_t> lengths)
    {
        for (std::uint32_t length = 1; length <= MAX_CODE_LENGTH; ++length) {
            for (std::uint32_t symbol = 0; symbol < lengths.size(); ++symbol) {
                if (lengths[symbol] == length) {
                    symbols_.push_back(symbol);
                    ++count_[length];
                }
            }
        }
        if (symbols_.size() == 1) {
            return;
        }
        std::int64_t unused = 1;
        for (std::uint32_t length = 1; length <= MAX_CODE_LENGTH; ++length) {
            unused = 2 * unused - count_[length];
            if (unused < 0) {
                fail(Message::FileReadError);
            }
        }
        if (unused != 0) {
            fail(Message::FileReadError);
        }
    }

    std::uint32_t decode(Bits& bits) const
    {
        if (symbols_.size() == 1) {
            return symbols_[0];
        }
        // The code's bits come first bit first; `first` is the first code of each length.
        std::uint32_t code = 0;
        std::uint32_t first = 0;
        std::uint32_t index = 0;
        for (std::uint32_t length = 1; length <= MAX_CODE_LENGTH; ++length) {
            code |= bits.read(1);
            if (code - first < count_[length]) {
                return symbols_[index + code - first];
            }
            index += count_[length];
            first = (first + count_[length]) << 1;
            code <<= 1;
        }
        fail(Message::Unreachable);  // a complete code decodes every sequence
    }

    // The largest symbol below `limit` that the code holds, if any.
    bool largestBelow(std::uint32_t limit, std::uint32_t& largest) const
    {
        bool found = false;
        for (const std::uint32_t symbol : symbols_) {
            if (symbol < limit && (!found || symbol > largest)) {
                largest = symbol;
                found = true;
            }
        }
        return found;
    }

private:
    std::array<std::uint32_t, MAX_CODE_LENGTH + 1> count_{};
    std::vector<std::uint32_t> symbols_;
};

PrefixCode readLengthCoded(Bits& bits, std::uint32_t alphabet)
{
    std::array<std::uint8_t, LENGTH_SYMBOLS> lengthCodeLengths{};
    const std::uint32_t stored = bits.read(4) + 4;
    for (std::uint32_t i = 0; i < stored; ++i) {
        lengthCodeLengths[LENGTH_SYMBOL_ORDER[i]] = static_cast<std::uint8_t>(bits.read(3));
    }
    const PrefixCode lengthCode(lengthCodeLengths);
    std::uint32_t tokens = alphabet;
    if (bits.read(1) != 0) {
        const std::uint32_t countBits = 2 + 2 * bits.read(3);
        tokens = 2 + bits.read(countBits);
        if (tokens > alphabet) {
            fail(Message::FileReadError);
        }
    }
    std::vector<std::uint8_t> lengths(alphabet, 0);
    std::uint8_t previous = FIRST_PREVIOUS_LENGTH;
    for (std::uint32_t symbol = 0; symbol < alphabet && tokens-- > 0;) {
        const std::uint32_t token = lengthCode.decode(bits);
        if (token < REPEAT_PREVIOUS) {
            lengths[symbol++] = static_cast<std::uint8_t>(token);
            previous = token != 0 ? static_cast<std::uint8_t>(token) : previous;
            continue;
        }
        const std::uint32_t slot = token - REPEAT_PREVIOUS;
        const std::uint32_t repeat = bits.read(REPEAT_EXTRA_BITS[slot]) + REPEAT_OFFSET[slot];
        if (symbol + repeat > alphabet) {
            fail(Message::FileReadError);
        }
        std::fill_n(lengths.begin() + symbol, repeat, token == REPEAT_PREVIOUS ? previous : 0);
        symbol += repeat;
    }
    return PrefixCode(lengths);
}

PrefixCode readPrefixCode(Bits& bits, std::uint32_t alphabet)
{
    if (bits.read(1) == 0) {
        return readLengthCoded(bits, alphabet);
    }
    // A simple code: its symbols, each of code length 1; one past the alphabet counts for none.
    std::vector<std::uint8_t> lengths(alphabet, 0);
    const std::uint32_t symbols = bits.read(1) + 1;
    const std::uint32_t firstBits = bits.read(1) != 0 ? 8 : 1;
    for (std::uint32_t i = 0; i < symbols; ++i) {
        const std::uint32_t symbol = bits.read(i == 0 ? firstBits : 8);
        if (symbol < alphabet) {
            lengths[symbol] = 1;
        }
    }
    return PrefixCode(lengths);
}

struct CodeGroup {
    PrefixCode green;
    PrefixCode red;
    PrefixCode blue;
    PrefixCode alpha;
    PrefixCode distance;
};

CodeGroup readCodeGroup(Bits& bits, std::uint32_t cacheBits)
{
    const std::uint32_t cacheEntries = cacheBits == 0 ? 0 : 1U << cacheBits;
    PrefixCode green = readPrefixCode(bits, LITERALS + LENGTH_PREFIXES + cacheEntries);
    PrefixCode red = readPrefixCode(bits, LITERALS);
    PrefixCode blue = readPrefixCode(bits, LITERALS);
    PrefixCode alpha = readPrefixCode(bits, LITERALS);
    PrefixCode distance = readPrefixCode(bits, DISTANCE_PREFIXES);
    return CodeGroup{std::move(green), std::move(red), std::move(blue), std::move(alpha), std::move(distance)};
}

std::uint32_t readCacheBits(Bits& bits)
{
    if (bits.read(1) == 0) {
        return 0;
    }
    const std::uint32_t cacheBits = bits.read(4);
    if (cacheBits < 1 || cacheBits > MAX_CACHE_BITS) {
        fail(Message::FileReadError);
    }
    return cacheBits;
}

// A length or a distance: prefixes 0 to 3 stand for 1 to 4, each later pair for twice the range
// of the one before, told apart by extra bits.
std::uint32_t prefixValue(Bits& bits, std::uint32_t prefix)
{
    if (prefix < 4) {
        return prefix + 1;
    }
    const std::uint32_t extraBits = (prefix - 2) >> 1;
    const std::uint32_t offset = (2 + (prefix & 1)) << extraBits;
    return offset + bits.read(extraBits) + 1;
}

// Reads past a transform's image: its pixels' values do not matter here, only where they end.
void skipImage(Bits& bits, std::uint64_t pixels)
{
    const CodeGroup codes = readCodeGroup(bits, readCacheBits(bits));
    for (std::uint64_t done = 0; done < pixels;) {
        const std::uint32_t green = codes.green.decode(bits);
        if (green < LITERALS) {
            codes.red.decode(bits);
            codes.blue.decode(bits);
            codes.alpha.decode(bits);
            ++done;
        } else if (green < LITERALS + LENGTH_PREFIXES) {
            const std::uint32_t length = prefixValue(bits, green - LITERALS);
            prefixValue(bits, codes.distance.decode(bits));
            if (length > pixels - done) {
                fail(Message::FileReadError);
            }
            done += length;
        } else {
            ++done;
        }
    }
}

std::uint32_t blocks(std::uint32_t size, std::uint32_t blockBits)
{
    return (size + (1U << blockBits) - 1) >> blockBits;
}

}  // namespace

std::uint64_t losslessTableBytes(std::span<const std::uint8_t> imageStream, std::uint32_t width, std::uint32_t height)
{
    Bits bits(imageStream);
    std::uint64_t imagePixels = 0;
    std::uint32_t codedWidth = width;
    std::uint32_t typesSeen = 0;
    while (bits.read(1) != 0) {
        const std::uint32_t type = bits.read(2);
        if ((typesSeen & 1U << type) != 0) {
            fail(Message::FileReadError);
        }
        typesSeen |= 1U << type;
        if (type == PREDICTOR || type == CROSS_COLOUR) {
            const std::uint32_t blockBits = bits.read(3) + 2;
            const std::uint64_t pixels = std::uint64_t{blocks(codedWidth, blockBits)} * blocks(height, blockBits);
            skipImage(bits, pixels);
            imagePixels += pixels;
        } else if (type == COLOUR_INDEXING) {
            const std::uint32_t colours = bits.read(8) + 1;
            skipImage(bits, colours);
            imagePixels += LITERALS;  // libwebp widens the palette to 256 entries
            const std::uint32_t packBits = colours > 16 ? 0 : colours > 4 ? 1 : colours > 2 ? 2 : 3;
            codedWidth = blocks(codedWidth, packBits);
        }
    }
    const std::uint32_t cacheBits = readCacheBits(bits);
    std::uint64_t groups = 1;
    if (bits.read(1) != 0) {
        const std::uint32_t blockBits = bits.read(3) + 2;
        imagePixels += std::uint64_t{blocks(codedWidth, blockBits)} * blocks(height, blockBits);
        const CodeGroup codes = readCodeGroup(bits, readCacheBits(bits));
        // Every pixel of the entropy image is a literal, a copy of an earlier one, or a cache entry
        // (an earlier one, or zero): none holds more red or green than the codes' largest literals.
        std::uint32_t green = 0;
        std::uint32_t red = 0;
        if (codes.green.largestBelow(LITERALS, green)) {
            codes.red.largestBelow(LITERALS, red);
            groups = (std::uint64_t{red} << 8 | green) + 1;
        }
    }
    const std::uint64_t groupBytes = (FIXED_TABLE_ENTRIES + GREEN_TABLE_ENTRIES[cacheBits]) * TABLE_ENTRY_BYTES + GROUP_RECORD_BYTES;
    return imagePixels * PIXEL_BYTES + groups * groupBytes;
}

}  // namespace kavrilo
