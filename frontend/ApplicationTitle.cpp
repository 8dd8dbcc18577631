/*
 * Makes a title from a program path: "C:\Tools\SENDER.EXE" gives "Sender".
 */
#include "frontend/ApplicationTitle.h"

namespace httpsms {

namespace {

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

} // namespace

std::u16string ApplicationTitle(std::u16string_view programPath) {
    const std::size_t lastSeparator = programPath.find_last_of(u"\\/");
    std::u16string_view name = lastSeparator == std::u16string_view::npos
                                   ? programPath
                                   : programPath.substr(lastSeparator + 1);
    // Cut at the first dot, not the last; a name starting with one gives an empty title.
    name = name.substr(0, name.find(u'.'));
    if (name.empty()) {
        return {};
    }
    // A leading surrogate pair is kept whole.
    const std::size_t firstLength = IsHighSurrogate(name.front()) && name.size() > 1 ? 2 : 1;
    return std::u16string(name.substr(0, firstLength)) + ToLowerCase(name.substr(firstLength));
}

} // namespace httpsms
