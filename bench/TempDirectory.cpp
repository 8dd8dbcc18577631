/*
 * Makes a uniquely named directory, writes files into it and deletes the whole tree on
 * destruction.
 */
#include "bench/TempDirectory.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace httpsms::bench {

TempDirectory::TempDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "httpsms-bench.XXXXXX").string();
    // mkdtemp rewrites the X's in place and needs a writable, NUL-terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr) {
        throw std::runtime_error("cannot make a temporary directory");
    }
    m_path = name.data();
}

TempDirectory::~TempDirectory() {
    // With an error_code, remove_all reports failure without a filesystem exception leaving the
    // destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

void TempDirectory::WriteFile(const std::string& name, std::string_view bytes) const {
    std::ofstream out(m_path / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out buffered write errors; a failed open shows here too.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + name);
    }
}

} // namespace httpsms::bench
