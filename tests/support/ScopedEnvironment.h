#pragma once
// Sets an environment variable of this process for as long as it lives.

#include <optional>
#include <string>

namespace httpsms {

class ScopedEnvironment {
  public:
    ScopedEnvironment(const char* name, const std::string& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

  private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The platform's own call; no value removes the variable.
void PutEnvironmentVariable(const char* name, const std::optional<std::string>& value);

} // namespace httpsms
