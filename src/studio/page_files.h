// The studio's page, built into the program from src/studio/page/ (embed_page.cmake), so that it
// needs no network and no installed files.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace kavrilo {

struct EmbeddedFile {
    std::string_view name;   // as the page refers to it, below the studio's address
    std::string_view bytes;
};

std::span<const EmbeddedFile> embeddedFiles();

// The file of that name, with its content type.
struct ServedFile {
    std::string_view bytes;
    std::string_view contentType;
};
std::optional<ServedFile> servedPageFile(std::string_view name);

}  // namespace kavrilo
