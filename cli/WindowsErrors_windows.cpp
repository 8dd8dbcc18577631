/*
 * Fetches the system's message for an error number and trims its end, so "Access is denied.\r\n"
 * becomes "Access is denied".
 */
#include "cli/WindowsErrors.h"

#include <system_error>

namespace httpsms::cli {

std::string SystemReason(DWORD error) {
    std::string text = std::system_category().message(static_cast<int>(error));
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == '.' ||
                             text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

} // namespace httpsms::cli
