#pragma once
// The error display's full-stop rule.

#include <string>
#include <string_view>

namespace httpsms {

// Adds one "." when the last character is greater than "." (0x2E) in the
// byte order of its code page 950 form. Every character outside ASCII is
// double-byte there (or cannot be sent at all) and so always counts as
// greater; an empty message stays empty.
std::u16string WithFullStop(std::u16string_view message);

} // namespace httpsms
