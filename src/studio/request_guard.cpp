/*
 * Makes the address token and tests each request against it. refusalOf returns at the first test
 * that fails, and nullopt means that the host, the origin and the token all passed.
 */
#include "studio/request_guard.h"

#include <random>

namespace kavrilo {

namespace {

// The two names under which the page may be opened: the printed address, and the one a user
// may type instead.
bool isLoopbackHost(std::string_view host, std::uint16_t port)
{
    const std::string number = std::to_string(port);
    const std::size_t colon = host.find(':');
    const std::string_view name = host.substr(0, colon);
    // A host without a port is refused, even if the name matches.
    return colon != std::string_view::npos && host.substr(colon + 1) == number && (name == "127.0.0.1" || name == "localhost");
}

}  // namespace

std::string randomToken()
{
    std::random_device device;
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string token;
    for (int word = 0; word < 4; ++word) {
        std::uint32_t bits = device();
        // Each 32-bit word gives eight digits, lowest four bits first.
        for (int digit = 0; digit < 8; ++digit, bits >>= 4) {
            token += DIGITS[bits & 0xF];
        }
    }
    return token;
}

std::optional<Message> refusalOf(std::string_view host, std::optional<std::string_view> origin, std::string_view path,
                                 std::string_view token, std::uint16_t port)
{
    if (!isLoopbackHost(host, port)) {
        return Message::StudioForeignHost;
    }
    if (origin && !(origin->starts_with("http://") && isLoopbackHost(origin->substr(7), port))) {
        return Message::StudioForeignOrigin;
    }
    // The length test comes before the indexing: a 32-digit token needs a path of at least 34
    // characters, counting both slashes. An empty token refuses every path, since "//" would
    // otherwise match it.
    if (token.empty() || path.size() < token.size() + 2 || path[0] != '/' || path.substr(1, token.size()) != token ||
        path[token.size() + 1] != '/') {
        return Message::StudioNoToken;
    }
    return std::nullopt;
}

}  // namespace kavrilo
