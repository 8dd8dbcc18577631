#pragma once
// The application title: the caption of the error display, made from the
// program file's name, never from the window's caption.

#include <string>
#include <string_view>

namespace httpsms {

// The name after the last "\" or "/", cut at its first "." (not only the
// extension goes), every character after the first in lower case: "HTTPSMS"
// gives "Httpsms", "Alpha.Beta.exe" gives "Alpha".
std::u16string ApplicationTitle(std::u16string_view programPath);

// Unicode's lower case of every character, by the platform's tables.
std::u16string ToLowerCase(std::u16string_view text);

} // namespace httpsms
