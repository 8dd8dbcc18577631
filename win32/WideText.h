#pragma once
// UTF-8 text, as the form's design holds it, in the system's UTF-16.

#include <string>
#include <string_view>

namespace httpsms::win32 {

std::wstring WideFromUtf8(std::string_view utf8);

} // namespace httpsms::win32
