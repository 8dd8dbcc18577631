#pragma once
// A directory of its own under the system's temporary folder, removed with
// everything in it when the object goes. The benchmarks write their
// "ErrCode.txt" files there, never into the working directory.

#include <filesystem>
#include <string>
#include <string_view>

namespace httpsms::bench {

class TempDirectory {
  public:
    TempDirectory();
    ~TempDirectory();
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

    // Writes `bytes` exactly as given to the file `name` in the directory.
    void WriteFile(const std::string& name, std::string_view bytes) const;

  private:
    std::filesystem::path m_path;
};

} // namespace httpsms::bench
