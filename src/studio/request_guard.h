// What every request to the studio must show before anything is served: that it comes to this
// server by its loopback name (a Host of another name is a page that rebound its own name to
// 127.0.0.1), from the studio's own page or from no page at all (a foreign Origin is another site
// in the user's browser), and with the token that only the printed address carries.
#pragma once

#include "core/messages.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kavrilo {

// The token of a studio's address: 128 random bits as 32 hexadecimal digits.
std::string randomToken();

// The refusal of a request, in the order the tests run: the Host header, the Origin header if
// there is one, the token as the first part of the path ("/TOKEN/...").
std::optional<Message> refusalOf(std::string_view host, std::optional<std::string_view> origin, std::string_view path,
                                 std::string_view token, std::uint16_t port);

}  // namespace kavrilo
