#pragma once
// How the exchange names a socket error: by its Windows Sockets number, the
// row of the failure table (sending/Failure.h) users know it by.

#include "sending/Failure.h"

#include <system_error>

namespace httpsms {

// The Windows Sockets number for an error of Asio or of the operating
// system (system and generic errno values, resolver errors, Asio's misc
// errors), so that a failure reads the same on every platform. An error
// with no counterpart gives its own value, which at least identifies it.
// The end of the stream is no socket error: the reader reports it itself.
int SocketErrorNumber(const std::error_code& error);

} // namespace httpsms
