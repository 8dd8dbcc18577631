#include "sending/net/NameLookup.h"

#include <asio.hpp>

namespace httpsms {

std::optional<asio::ip::address_v4> LookUpSystemName(const Text& host) {
    // A resolver of its own: the lookup runs on a thread that shares nothing
    // with the connection's event loop.
    asio::io_context io;
    asio::ip::tcp::resolver resolver(io);
    asio::error_code error;
    // No address-configured filter: a machine with loopback only must still
    // resolve the names it knows.
    const auto results =
        resolver.resolve(asio::ip::tcp::v4(), host, "", asio::ip::resolver_base::flags(), error);
    if (error || results.empty()) {
        return std::nullopt;
    }
    return results.begin()->endpoint().address().to_v4();
}

} // namespace httpsms
