#include "tests/support/ScopedEnvironment.h"

#include <cstdlib>

namespace httpsms {

ScopedEnvironment::ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
    if (const char* old = std::getenv(name)) {
        m_old = old;
    }
    PutEnvironmentVariable(name, value);
}

ScopedEnvironment::~ScopedEnvironment() {
    PutEnvironmentVariable(m_name, m_old);
}

} // namespace httpsms
