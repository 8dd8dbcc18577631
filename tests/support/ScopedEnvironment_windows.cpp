#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace httpsms {

// The C runtime's copy, which getenv reads; an empty value removes it.
void PutEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
    ::_putenv_s(name, value ? value->c_str() : "");
}

} // namespace httpsms
