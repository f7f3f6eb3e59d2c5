// The shared ZX0 and Pletter vectors (inputs and the reference packers' streams, found through
// KAVRILO_VECTORS_DIR) and the formats our packers and unpackers write and read, for the tests
// of the packers and of the Z80 unpackers.
#pragma once

#include "pack/pletter_pack.h"
#include "pack/pletter_unpack.h"
#include "pack/zx0_pack.h"
#include "pack/zx0_unpack.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <ostream>
#include <span>
#include <string>
#include <vector>

namespace kavrilo {

using Bytes = std::vector<std::uint8_t>;

inline const std::filesystem::path VECTORS_DIR = KAVRILO_VECTORS_DIR;

// The reference streams of a folder, and, where it is ours too, the way we write it.
struct PackFormat {
    std::string folder;
    std::string extension;
    std::function<UnpackResult(std::span<const std::uint8_t>, std::size_t)> unpack;
    std::function<PackResult(std::span<const std::uint8_t>)> pack;  // empty for zx0-quick
};

// gtest names a case's format by its folder.
inline void PrintTo(const PackFormat& format, std::ostream* out) { *out << format.folder; }

inline const std::vector<PackFormat>& packFormats()
{
    static const std::vector<PackFormat> formats{
        {"zx0", ".zx0", [](auto stream, auto limit) { return unpackZx0(stream, Zx0Version::Current, limit); },
         [](auto data) { return packZx0(data, Zx0Version::Current); }},
        // Another parse in the same format: unpacked here, never our output.
        {"zx0-quick", ".zx0", [](auto stream, auto limit) { return unpackZx0(stream, Zx0Version::Current, limit); },
         {}},
        {"zx0-classic", ".zx0", [](auto stream, auto limit) { return unpackZx0(stream, Zx0Version::Classic, limit); },
         [](auto data) { return packZx0(data, Zx0Version::Classic); }},
        {"pletter", ".plet5", [](auto stream, auto limit) { return unpackPletter(stream, PletterLength::None, limit); },
         [](auto data) { return packPletter(data, PletterLength::None); }},
        {"pletter-s", ".plet5",
         [](auto stream, auto limit) { return unpackPletter(stream, PletterLength::InFront, limit); },
         [](auto data) { return packPletter(data, PletterLength::InFront); }},
    };
    return formats;
}

// The formats we write.
inline std::vector<PackFormat> ownFormats()
{
    std::vector<PackFormat> own;
    std::copy_if(packFormats().begin(), packFormats().end(), std::back_inserter(own),
                 [](const PackFormat& format) { return static_cast<bool>(format.pack); });
    return own;
}

inline Bytes readVectorFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The names of the inputs (without .bin), sorted; empty where the vectors are not there.
inline std::vector<std::string> vectorNames()
{
    std::vector<std::string> names;
    if (std::filesystem::is_directory(VECTORS_DIR / "inputs")) {
        for (const auto& entry : std::filesystem::directory_iterator(VECTORS_DIR / "inputs")) {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

inline Bytes vectorInput(const std::string& name) { return readVectorFile(VECTORS_DIR / "inputs" / (name + ".bin")); }

inline Bytes referenceStream(const PackFormat& format, const std::string& name)
{
    return readVectorFile(VECTORS_DIR / format.folder / (name + format.extension));
}

// Every input and its unpacked form fit in the Z80's 64 KB; one more byte is a longer output.
inline constexpr std::size_t UNPACK_LIMIT = 65536;

}  // namespace kavrilo
