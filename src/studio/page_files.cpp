/*
 * Looks a name up among the embedded files by exact match and pairs the bytes with a content type
 * chosen by suffix; an unknown name gives nullopt, and any suffix but .css and .js counts as HTML.
 */
#include "studio/page_files.h"

namespace kavrilo {

namespace {

std::string_view contentTypeOf(std::string_view name)
{
    if (name.ends_with(".css")) {
        return "text/css; charset=utf-8";
    }
    if (name.ends_with(".js")) {
        return "text/javascript; charset=utf-8";
    }
    return "text/html; charset=utf-8";
}

}  // namespace

std::optional<ServedFile> servedPageFile(std::string_view name)
{
    for (const EmbeddedFile& file : embeddedFiles()) {
        if (file.name == name) {
            return ServedFile{file.bytes, contentTypeOf(name)};
        }
    }
    return std::nullopt;
}

}  // namespace kavrilo
