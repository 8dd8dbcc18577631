#pragma once
// A refusal before anything is sent: bad options, an unreadable file, a
// character code page 950 cannot hold. The program says it on standard
// error and exits with status 2; nothing is sent and nothing is logged.
// Its message is in the output codeset, ready to print.

#include <stdexcept>
#include <string>

namespace httpsms::cli {

class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

} // namespace httpsms::cli
