// Packs one file for the packers' benchmark: pack_file FORMAT INPUT OUTPUT, FORMAT one of zx0,
// zx0-classic, pletter, pletter-s.
#include "pack/pletter_pack.h"
#include "pack/zx0_pack.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace kavrilo;

// Holds the whole input and the whole packed result in memory. Exits 2 for a wrong command line, 1
// when the packer gives no result.
int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: pack_file zx0|zx0-classic|pletter|pletter-s INPUT OUTPUT\n");
        return 2;
    }
    const std::string format = argv[1];
    std::ifstream input(argv[2], std::ios::binary);
    // The extra parentheses keep this from parsing as a function declaration. An input that cannot
    // be opened yields no bytes, so it reaches the packer as empty data.
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(input)), std::istreambuf_iterator<char>());
    // A starting value only: both packing branches replace it, and the last one returns.
    PackResult packed{PackOutcome::EmptyInput, {}};
    if (format == "zx0" || format == "zx0-classic") {
        packed = packZx0(data, format == "zx0" ? Zx0Version::Current : Zx0Version::Classic);
    } else if (format == "pletter" || format == "pletter-s") {
        packed = packPletter(data, format == "pletter" ? PletterLength::None : PletterLength::InFront);
    } else {
        std::fprintf(stderr, "pack_file: no format %s\n", format.c_str());
        return 2;
    }
    if (packed.outcome != PackOutcome::Packed) {
        std::fprintf(stderr, "pack_file: %s not packed\n", argv[2]);
        return 1;
    }
    // Opening truncates, so it waits until packing has succeeded: a refused input leaves an
    // existing OUTPUT as it was.
    std::ofstream output(argv[3], std::ios::binary);
    output.write(reinterpret_cast<const char*>(packed.bytes.data()), static_cast<std::streamsize>(packed.bytes.size()));
    return output ? 0 : 1;
}
