#pragma once
// A bare TCP client for looking at what a real peer itself answers, without
// the exchange under test in between.

#include <chrono>
#include <string>

namespace httpsms {

// Sends `request` to 127.0.0.1:`port` and gives every byte that arrives until
// the peer closes or `limit` passes without data. Throws std::runtime_error
// when the connection cannot be made.
std::string ExchangeRaw(int port, const std::string& request, std::chrono::milliseconds limit);

// The first line of `reply` without its line end.
std::string FirstLine(const std::string& reply);

} // namespace httpsms
