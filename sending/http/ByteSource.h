#pragma once
// Where a reply's bytes come from: the connection in the program, memory in
// tests and the fuzzer, so the reader can be fed in any split.

#include "sending/Failure.h"

#include <chrono>
#include <cstddef>
#include <string>

namespace httpsms {

class ByteSource {
  public:
    virtual ~ByteSource() = default;

    // Appends between 1 and `limit` bytes to `into` and returns true, or
    // returns false once the peer has closed. Throws Failure when no data
    // comes within `timeout`, on a socket error and when the wait is
    // cancelled.
    virtual bool ReadSome(std::string& into, std::size_t limit,
                          std::chrono::milliseconds timeout) = 0;
};

} // namespace httpsms
