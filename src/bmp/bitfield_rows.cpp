/*
 * Turns BMP pixels with channel masks into three-byte rows. The constructor does the slow work
 * once: it finds each channel's shift and levels, a table of colours weighted by alpha, and for 16
 * bits the finished colour of every pixel value. layOut then takes the quickest way that the masks
 * allow, from a plain copy down to layOutPixel, and changes no state. Its byte order is the one
 * bitfieldRowForm gives for the same masks, so a reader of the rows must go by that form.
 */
#include "bmp/bitfield_rows.h"

#include "picture/opacity.h"

#include <bit>
#include <cstring>

namespace kavrilo {

namespace {

constexpr std::uint32_t WHOLE_BYTE = 0xFF;
// Channels up to this wide get a table of their levels; wider ones, which no known tool
// writes, are scaled pixel by pixel.
constexpr std::uint32_t LARGEST_TABLED = 0xFFFF;

// Doubling both sides rounds to nearest in integers: 16 of 31 is (8160 + 31) / 62 = 132. The
// product needs 64 bits for wide channels, and an absent channel gives 0 instead of a division by
// zero.
std::uint8_t scaledLevel(std::uint32_t value, std::uint32_t largest)
{
    // 2^n - 1 is odd, so v x 255 / (2^n - 1) never lies half-way between two integers.
    return largest == 0 ? 0
                        : static_cast<std::uint8_t>((std::uint64_t{value} * 510 + largest) / (2 * std::uint64_t{largest}));
}

std::uint32_t pixelAt(const std::uint8_t* bytes, std::uint8_t bitCount)
{
    // Put together byte by byte, so the result does not depend on the machine's byte order.
    const std::uint32_t low = bytes[0] | std::uint32_t{bytes[1]} << 8;
    return bitCount == 16 ? low : low | std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
}

// The byte of a 32-bit pixel that a whole-byte mask selects, else -1.
int bytePlace(std::uint32_t mask)
{
    const int shift = mask == 0 ? 0 : std::countr_zero(mask);
    // 0x00FF0000 has shift 16 and is byte 2; 0x00000FF0 is eight bits wide too, but its shift of 4
    // is no byte border, so it gives -1.
    return mask != 0 && mask == WHOLE_BYTE << shift && shift % 8 == 0 ? shift / 8 : -1;
}

// The byte at which red, green and blue follow each other in the order of the row form, else -1.
int rowFormBytesAt(const ChannelMasks& masks, RowForm form)
{
    const SampleOrder order = sampleOrder(form);
    const int first = bytePlace(form == RowForm::RedGreenBlue ? masks.red : masks.blue);
    // With red, green and blue at bytes 1, 2 and 3, RedGreenBlue gives 1. The test of first
    // matters: an absent channel's -1 could otherwise pass as a place just before byte 0.
    const bool inOrder = first >= 0 && bytePlace(masks.red) == first + order.red &&
                         bytePlace(masks.green) == first + order.green && bytePlace(masks.blue) == first + order.blue;
    return inOrder ? first : -1;
}

}  // namespace

RowForm bitfieldRowForm(const ChannelMasks& masks, std::uint8_t bitCount)
{
    // Judged by the mask and not by whether the picture proves opaque: with an alpha mask present
    // the form is plain BlueGreenRed, and layOut drops the fourth byte.
    if (bitCount == 32 && masks.alpha == 0 && rowFormBytesAt(masks, RowForm::BlueGreenRed) == 0) {
        return RowForm::BlueGreenRedUnused;
    }
    return bitCount == 32 && rowFormBytesAt(masks, RowForm::RedGreenBlue) >= 0 ? RowForm::RedGreenBlue
                                                                                : RowForm::BlueGreenRed;
}

// The span must start at a pixel and hold nothing but pixels, as padding bytes would be counted as
// alpha.
bool anyAlpha(std::span<const std::uint8_t> pixels, std::uint32_t alphaMask, std::uint8_t bitCount)
{
    // One OR over whole words, which the compiler turns into vector instructions; byte k of the
    // row lands in byte k % 4 of the word, whatever the order of the machine.
    std::uint32_t word = 0;
    std::size_t i = 0;
    for (; i + 4 <= pixels.size(); i += 4) {
        std::uint32_t next = 0;
        std::memcpy(&next, pixels.data() + i, 4);
        word |= next;
    }
    std::uint8_t bytes[4] = {};
    std::memcpy(bytes, &word, 4);
    for (; i < pixels.size(); ++i) {
        // Bytes left after the last whole word join the place they would have had in it, such as
        // the last pixel of an odd number of 16-bit ones.
        bytes[i % 4] |= pixels[i];
    }
    std::uint32_t bits = pixelAt(bytes, 32);
    if (bitCount == 16) {
        bits |= bits >> 16;  // two pixels a word
    }
    return (bits & alphaMask) != 0;
}

// For a mask of 0x7C00 the shift is 10 and largest 31; the mask must be one unbroken run of bits
// for largest to be 2^n - 1. A zero mask gets shift 0 because countr_zero would give 32, and
// shifting a 32-bit word by that is undefined. largest is computed from shift, so shift must stay
// declared before it.
BitfieldRows::Channel::Channel(std::uint32_t mask)
    : shift(mask == 0 ? 0 : static_cast<unsigned>(std::countr_zero(mask))),
      largest(mask >> shift),
      place(bytePlace(mask))
{
    // An absent channel still gets a table, of the one level 0, so an empty table means a channel
    // too wide for one.
    if (largest <= LARGEST_TABLED) {
        levels.resize(std::size_t{largest} + 1);
        for (std::uint32_t value = 0; value <= largest; ++value) {
            levels[value] = scaledLevel(value, largest);
        }
    }
}

std::uint8_t BitfieldRows::Channel::level(std::uint32_t pixel) const
{
    const std::uint32_t value = (pixel >> shift) & largest;
    return levels.empty() ? scaledLevel(value, largest) : levels[value];
}

BitfieldRows::BitfieldRows(const ChannelMasks& masks, std::uint8_t bitCount, bool opaque)
    : bitCount_(bitCount),
      form_(bitfieldRowForm(masks, bitCount)),
      red_(masks.red),
      green_(masks.green),
      blue_(masks.blue),
      alpha_(opaque ? 0 : masks.alpha)
{
    // Taken from alpha_ and not from the masks, so that opaque switches the weighting off.
    const bool composite = alpha_.largest != 0;
    if (bitCount == 32 && !composite) {
        rowFormBytesAt_ = rowFormBytesAt(masks, form_);
    }
    // An absent colour channel has place -1 and so takes the general way, where its level is 0.
    wholeBytes_ = bitCount == 32 && red_.place >= 0 && green_.place >= 0 && blue_.place >= 0 &&
                  (!composite || alpha_.place >= 0);
    if (composite) {
        overBlack_.resize(256 * 256);
        for (std::uint32_t alpha = 0; alpha < 256; ++alpha) {
            for (std::uint32_t value = 0; value < 256; ++value) {
                overBlack_[alpha << 8 | value] = weighted(static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(alpha));
            }
        }
    }
    // Must follow the filling of overBlack_: layOutPixel takes an empty table to mean no alpha,
    // and the colours would be stored unweighted. The table takes 196,608 bytes.
    if (bitCount == 16) {
        colours_.resize(3 * std::size_t{0x10000});
        for (std::uint32_t pixel = 0; pixel <= 0xFFFF; ++pixel) {
            layOutPixel(pixel, colours_.data() + 3 * std::size_t{pixel});
        }
    }
}

void BitfieldRows::layOutPixel(std::uint32_t pixel, std::uint8_t* colour) const
{
    const SampleOrder order = sampleOrder(form_);
    colour[order.red] = red_.level(pixel);
    colour[order.green] = green_.level(pixel);
    colour[order.blue] = blue_.level(pixel);
    if (!overBlack_.empty()) {
        // Each alpha level has its own 256 entries, so one pointer serves all three samples
        // whatever their order.
        const std::uint8_t* const weights = overBlack_.data() + (std::size_t{alpha_.level(pixel)} << 8);
        for (int sample = 0; sample < 3; ++sample) {
            colour[sample] = weights[colour[sample]];
        }
    }
}

void BitfieldRows::layOut(std::span<const std::uint8_t> pixels, std::span<std::uint8_t> row) const
{
    // The row needs room for three bytes for each pixel counted here.
    const std::size_t count = pixels.size() / (bitCount_ / 8U);
    const std::uint8_t* in = pixels.data();
    std::uint8_t* out = row.data();
    // Without this, count - 1 below would wrap round.
    if (count == 0) {
        return;
    }
    if (bitCount_ == 16) {
        for (std::size_t x = 0; x < count; ++x) {
            std::memcpy(out + 3 * x, colours_.data() + 3 * std::size_t{pixelAt(in + 2 * x, 16)}, 3);
        }
    } else if (rowFormBytesAt_ >= 0) {
        // Four bytes a pixel stored, the fourth overwritten by the next pixel: quicker than three.
        in += rowFormBytesAt_;
        for (std::size_t x = 0; x + 1 < count; ++x) {
            std::memcpy(out + 3 * x, in + 4 * x, 4);
        }
        // The last pixel copies three bytes: a fourth would be written past the pixel's place in
        // the row and, when the colours start at byte 1, read past the end of the pixels.
        std::memcpy(out + 3 * (count - 1), in + 4 * (count - 1), 3);
    } else if (wholeBytes_ && overBlack_.empty()) {
        const SampleOrder order = sampleOrder(form_);
        for (std::size_t x = 0; x < count; ++x, in += 4, out += 3) {
            out[order.red] = in[red_.place];
            out[order.green] = in[green_.place];
            out[order.blue] = in[blue_.place];
        }
    } else if (wholeBytes_) {
        const SampleOrder order = sampleOrder(form_);
        for (std::size_t x = 0; x < count; ++x, in += 4, out += 3) {
            const std::uint8_t* const weights = overBlack_.data() + (std::size_t{in[alpha_.place]} << 8);
            out[order.red] = weights[in[red_.place]];
            out[order.green] = weights[in[green_.place]];
            out[order.blue] = weights[in[blue_.place]];
        }
    } else {
        // Reached by 32-bit masks that are not whole bytes, such as channels of ten bits.
        for (std::size_t x = 0; x < count; ++x) {
            layOutPixel(pixelAt(in + 4 * x, 32), out + 3 * x);
        }
    }
}

}  // namespace kavrilo
