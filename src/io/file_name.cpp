#include "io/file_name.h"

namespace kavrilo {

namespace {

// The position of the dot that begins the extension, or npos.
std::string_view::size_type extensionDot(std::string_view name)
{
    const auto slash = name.find_last_of('/');
    const auto componentStart = slash == std::string_view::npos ? 0 : slash + 1;
    const auto dot = name.find_last_of('.');
    if (dot == std::string_view::npos || dot <= componentStart) {
        return std::string_view::npos;
    }
    return dot;
}

}  // namespace

std::string_view extensionOf(std::string_view name)
{
    const auto dot = extensionDot(name);
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string withExtension(std::string_view name, std::string_view extension)
{
    std::string result(name.substr(0, extensionDot(name)));
    result.append(".").append(extension);
    return result;
}

}  // namespace kavrilo
