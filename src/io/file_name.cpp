/*
 * Takes file names apart and rebuilds them as text alone, without asking the file system; the
 * views it returns point into the caller's characters and must not outlive them.
 */
#include "io/file_name.h"

namespace kavrilo {

namespace {

// The position of the dot that begins the extension, or npos.
std::string_view::size_type extensionDot(std::string_view name)
{
    const auto componentStart = name.size() - lastComponent(name).size();
    const auto dot = name.find_last_of('.');
    // Equality is the hidden file: in dir/.rc the component and the dot both start at 4. In a.b/c
    // the dot at 1 lies before the component at 4.
    if (dot == std::string_view::npos || dot <= componentStart) {
        return std::string_view::npos;
    }
    return dot;
}

}  // namespace

std::string_view lastComponent(std::string_view path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool namesAFile(std::string_view component)
{
    return !component.empty() && component != "." && component != "..";
}

std::string baseName(std::string_view programPath, std::string_view fallback)
{
    const std::string_view name = lastComponent(programPath);
    return std::string(name.empty() ? fallback : name);
}

std::string_view extensionOf(std::string_view name)
{
    const auto dot = extensionDot(name);
    return dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
}

std::string withExtension(std::string_view name, std::string_view extension)
{
    // Without an extension the count is npos, and substr then keeps the whole name.
    std::string result(name.substr(0, extensionDot(name)));
    result.append(".").append(extension);
    return result;
}

}  // namespace kavrilo
