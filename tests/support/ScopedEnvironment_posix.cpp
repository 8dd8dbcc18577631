#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace httpsms {

void PutEnvironmentVariable(const char* name, const std::optional<std::string>& value) {
    if (value) {
        ::setenv(name, value->c_str(), 1);
    } else {
        ::unsetenv(name);
    }
}

} // namespace httpsms
