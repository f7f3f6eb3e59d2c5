#include "core/failure.h"

namespace kavrilo {

Failure::Failure(Message message, std::string_view subject, std::string_view detail)
    : std::runtime_error(std::string(messageText(message))), message_(message), subject_(subject), detail_(detail)
{
}

void fail(Message message, std::string_view subject, std::string_view detail)
{
    throw Failure(message, subject, detail);
}

}  // namespace kavrilo
