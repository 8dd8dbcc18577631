#pragma once
// The openssl command, which makes the test certificates.

#include <filesystem>
#include <string>
#include <vector>

namespace httpsms {

// Runs openssl with `arguments` in `directory`. Throws std::runtime_error
// with its output when it fails, and PeerUnavailable where there is no
// openssl command to run.
void RunOpenssl(const std::filesystem::path& directory, std::vector<std::string> arguments);

} // namespace httpsms
