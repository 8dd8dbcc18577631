#include "sending/net/SocketErrorNumber.h"
#include "tests/sending/PlatformErrors.h"

#include <asio.hpp>
#include <gtest/gtest.h>

namespace httpsms {
namespace {

TEST(SocketErrorNumberTest, MapsAsioAndOperatingSystemErrors) {
    std::vector<std::pair<std::error_code, int>> cases = {
        {asio::error::connection_refused, 10061},
        {asio::error::connection_reset, 10054},
        {asio::error::timed_out, 10060},
        {asio::error::network_unreachable, 10051},
        {asio::error::host_unreachable, 10065},
        {asio::error::broken_pipe, 10054},
        {asio::error::connection_aborted, 10053},
        {asio::error::address_in_use, 10048},
        {asio::error::operation_aborted, 10004},
        {asio::error::interrupted, 10004},
        {asio::error::no_descriptors, 10024},
        {asio::error::access_denied, 10013},
        {asio::error::invalid_argument, 10022},
        {asio::error::network_down, 10050},
        {asio::error::would_block, 10035},
        {asio::error::not_connected, 10057},
        {asio::error::shut_down, 10058},
        {std::make_error_code(std::errc::connection_refused), 10061},
        {std::make_error_code(std::errc::timed_out), 10060},
    };
    for (auto& row : OperatingSystemSocketErrors()) {
        cases.push_back(std::move(row));
    }
    for (const auto& [error, number] : cases) {
        EXPECT_EQ(SocketErrorNumber(error), number) << error.message();
    }
}

// What Asio's resolver gives for each way a lookup fails (a name no server
// knows is host_not_found, a server that does not answer is
// host_not_found_try_again), without asking a resolver.
TEST(SocketErrorNumberTest, ResolverErrorsAreHostNotFoundUnlessTheResolverIsBroken) {
    const std::pair<std::error_code, int> cases[] = {
        {asio::error::host_not_found, 11001},    {asio::error::host_not_found_try_again, 11001},
        {asio::error::no_data, 11001},           {asio::error::no_recovery, 11003},
        {asio::error::service_not_found, 10109}, {asio::error::socket_type_not_supported, 10044},
    };
    for (const auto& [error, number] : cases) {
        EXPECT_EQ(SocketErrorNumber(error), number) << error.message();
    }
    EXPECT_EQ(SocketErrorMessage(SocketErrorNumber(asio::error::host_not_found)),
              "Socket Error # 11001\r\nHost not found.");
}

} // namespace
} // namespace httpsms
