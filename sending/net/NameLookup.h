#pragma once
// How a connection finds the IPv4 address of a host name. The lookup blocks
// (the system's resolver gives no way to end it early), so the connection
// runs it on a thread of its own and waits like every other wait: the idle
// hook runs, and a cancel or the connect limit gives it up at once.

#include "sending/Text.h"

#include <asio/ip/address_v4.hpp>
#include <functional>
#include <optional>

namespace httpsms {

// The first IPv4 address of `host`, or nothing when it has none. Runs on a
// thread of its own and may outlive the connection that asked, so it must
// refer to nothing the connection owns.
using NameLookup = std::function<std::optional<asio::ip::address_v4>(const Text& host)>;

// The system's resolver (hosts file, DNS, whatever the machine is set up for).
std::optional<asio::ip::address_v4> LookUpSystemName(const Text& host);

} // namespace httpsms
