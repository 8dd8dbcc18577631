#pragma once
// A fresh directory under the system's temporary folder, removed with all it
// holds when the object goes.

#include <filesystem>
#include <string>

namespace httpsms {

class TempDirectory {
  public:
    explicit TempDirectory(const std::string& prefix = "httpsms-test");
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

  private:
    std::filesystem::path m_path;
};

// Writes `content` to `file`, replacing it. Throws std::runtime_error.
void WriteFile(const std::filesystem::path& file, const std::string& content);

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);

} // namespace httpsms
