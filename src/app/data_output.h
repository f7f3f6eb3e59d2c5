// The bytes of the output file that the settings ask for, made from the whole screen file: the
// BSAVE file itself, or a part of the screen (export/screen_parts.h), packed or not, as raw bytes,
// C or assembler source (export/source_text.h).
#pragma once

#include "app/settings.h"
#include "core/messages.h"
#include "io/safe_output_file.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kavrilo {

struct OutputBytes {
    std::vector<std::uint8_t> bytes;
    std::size_t unpackedSize = 0;  // the part's own size, before packing
};

OutputBytes outputBytes(const Settings& settings, std::span<const std::uint8_t> screenFile);

// Why the file that the output would replace must stay, if it must: only an empty file, or one
// this program could have written in the same form, is replaced. A BSAVE file for a BSAVE output
// (one of another program cannot be told from ours); a file with a source's first line for a C
// or assembler output; a raw output of the same screen for a raw one: as many bytes, or, packed,
// a stream of the same packing that unpacks to as many bytes as the new part; a cartridge of ours
// for a cartridge, told by its mark (export/cartridge.h).
std::optional<Message> refusalToReplace(const Settings& settings, const OutputBytes& output,
                                        const SafeOutputFile& replaced);

}  // namespace kavrilo
