/*
 * Turns a finished screen file into the bytes to be written, and judges whether an existing file
 * may give way to them. outputBytes takes off the BSAVE header, cuts out the part, packs it and
 * wraps it as source where asked; BSAVE and cartridge outputs leave that path early.
 * refusalToReplace then uses the same settings, and the unpacked size that outputBytes recorded,
 * to recognise an earlier output of the same form.
 */
#include "app/data_output.h"

#include "core/bsave_header.h"
#include "export/cartridge.h"
#include "export/packed_bytes.h"
#include "export/screen_parts.h"
#include "export/source_text.h"

#include <string>

namespace kavrilo {

namespace {

// The braces pick the iterator-range constructor, as string iterators do not convert to bytes; the
// text is copied without a terminating zero.
std::vector<std::uint8_t> textBytes(const std::string& text)
{
    return {text.begin(), text.end()};
}

// "SCREEN 5 image, ZX0, 9489 bytes (27136 unpacked)", the sources' first line after the mark.
std::string description(const Settings& settings, std::size_t packedSize, std::size_t unpackedSize)
{
    std::string text = "SCREEN " + std::string(screenNumeral(settings.screenWritten())) + " " +
                       std::string(partDescription(settings.part)) + ", " +
                       std::string(compressionDescription(settings.compressionWritten())) + ", " +
                       std::to_string(packedSize) + " bytes";
    if (settings.compressionWritten() != Compression::None) {
        text += " (" + std::to_string(unpackedSize) + " unpacked)";
    }
    return text;
}

}  // namespace

OutputBytes outputBytes(const Settings& settings, std::span<const std::uint8_t> screenFile)
{
    // The file is passed on whole, so the unpacked size here counts the header as well.
    if (settings.output == OutputForm::Bsave) {
        return {{screenFile.begin(), screenFile.end()}, screenFile.size()};
    }
    const Screen screen = settings.screenWritten();
    // Needs a screen file at least as long as the header; a shorter span would make subspan
    // undefined.
    const std::span<const std::uint8_t> body = screenFile.subspan(BSAVE_HEADER_BYTES);
    // A cartridge takes the whole body whatever part the settings name, so its unpacked size is
    // the body's.
    if (settings.output == OutputForm::Rom) {
        return {makeCartridge(screen, body, settings.compressionWritten()), body.size()};
    }
    const std::span<const std::uint8_t> part = screenPart(screen, body, settings.part);
    std::vector<std::uint8_t> packed = packBytes(part, settings.compressionWritten());
    // Raw output takes the default and returns the packed bytes as they are. The sources describe
    // the packed size, not the length of their own text.
    switch (settings.output) {
    case OutputForm::C:
        return {textBytes(cSource(sourceName(settings.outputName), description(settings, packed.size(), part.size()),
                                  packed)),
                part.size()};
    case OutputForm::Asm:
        return {textBytes(asmSource(sourceName(settings.outputName), description(settings, packed.size(), part.size()),
                                    packed, settings.asmSyntax)),
                part.size()};
    default: break;
    }
    return {std::move(packed), part.size()};
}

std::optional<Message> refusalToReplace(const Settings& settings, const OutputBytes& output,
                                        const SafeOutputFile& replaced)
{
    const std::span<const std::uint8_t> start = replaced.replacedStart();
    // Nothing would be lost, so no form is tested.
    if (start.empty()) {
        return std::nullopt;
    }
    switch (settings.output) {
    case OutputForm::Bsave:
        return start[0] == BSAVE_TYPE ? std::nullopt : std::optional(Message::OutputNotScreenFile);
    case OutputForm::C:
    case OutputForm::Asm:
        return startsWithSourceMark(start) ? std::nullopt : std::optional(Message::OutputNotOurSource);
    // Raw bytes carry no mark to look for, so only this case leaves the switch for the longer test
    // below.
    case OutputForm::Raw: break;
    case OutputForm::Rom:
        return isCartridgeOfOurs(start) ? std::nullopt : std::optional(Message::OutputNotOurCartridge);
    }
    // A stream of the part's size never holds more than every byte as a literal and its codes.
    const std::size_t longestStream = 2 * output.unpackedSize + 64;
    // For a part of 27136 bytes the limit is 2 * 27136 + 64 = 54336. Getting no bytes back counts
    // as a refusal.
    const std::optional<std::vector<std::uint8_t>> earlier = replaced.replacedBytes(longestStream);
    if (!earlier) {
        return Message::OutputNotSameRaw;
    }
    // The earlier file is judged by the packing of the new output. Both the outcome and the exact
    // size must fit, so a stream that unpacks to fewer bytes is kept.
    const UnpackResult unpacked = unpackBytes(*earlier, settings.compressionWritten(), output.unpackedSize);
    if (unpacked.outcome != UnpackOutcome::Unpacked || unpacked.bytes.size() != output.unpackedSize) {
        return Message::OutputNotSameRaw;
    }
    return std::nullopt;
}

}  // namespace kavrilo
