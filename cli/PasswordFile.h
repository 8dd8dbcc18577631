#pragma once
// A password given in a file (or on standard input, as "-").

#include <string>

namespace httpsms::cli {

// Up to the first line break and no further: the rest of the file is never
// read, so /dev/zero or a huge file cannot fill memory. A first line longer
// than 4096 bytes is refused. A byte order mark the file starts with is
// kept at the front, and a UTF-16 one makes the line end at a UTF-16 line
// break (see FirstLine). Throws UsageError naming the file, or
// InterruptedBeforeSending when a signal ends the wait. On Linux a file
// other users may read or write is warned of on standard error and still
// used.
std::string ReadPasswordLine(const std::string& name);

// The longest first line taken as a password.
inline constexpr std::size_t kMaxPasswordLine = 4096;

} // namespace httpsms::cli
