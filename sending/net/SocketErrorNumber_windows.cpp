#include "sending/net/SocketErrorNumber.h"

#include <asio.hpp>
#include <utility>
#include <windows.h>

namespace httpsms {
namespace {

// Asio reports the Windows Sockets numbers themselves; only the few errors
// that come as Win32 numbers (a cancel, a broken pipe) and the resolver's
// finer numbers are turned into what users know.
int NumberForSystemError(int value) {
    switch (value) {
    case ERROR_OPERATION_ABORTED:
        return 10004;
    case ERROR_BROKEN_PIPE:
    case ERROR_NETNAME_DELETED:
        return 10054;
    case ERROR_CONNECTION_REFUSED:
        return 10061;
    case ERROR_SEM_TIMEOUT:
        return 10060;
    case WSAHOST_NOT_FOUND:
    case WSATRY_AGAIN:
    case WSANO_DATA:
        return 11001;
    default:
        return value;
    }
}

// std::errc values of the C library, as a generic error carries them.
constexpr std::pair<std::errc, int> kGenericNumbers[] = {
    {std::errc::interrupted, 10004},
    {std::errc::operation_canceled, 10004},
    {std::errc::bad_file_descriptor, 10009},
    {std::errc::permission_denied, 10013},
    {std::errc::operation_not_permitted, 10013},
    {std::errc::bad_address, 10014},
    {std::errc::invalid_argument, 10022},
    {std::errc::too_many_files_open, 10024},
    {std::errc::too_many_files_open_in_system, 10024},
    {std::errc::operation_would_block, 10035},
    {std::errc::operation_in_progress, 10036},
    {std::errc::connection_already_in_progress, 10037},
    {std::errc::not_a_socket, 10038},
    {std::errc::destination_address_required, 10039},
    {std::errc::message_size, 10040},
    {std::errc::wrong_protocol_type, 10041},
    {std::errc::no_protocol_option, 10042},
    {std::errc::protocol_not_supported, 10043},
    {std::errc::operation_not_supported, 10045},
    {std::errc::address_family_not_supported, 10047},
    {std::errc::address_in_use, 10048},
    {std::errc::address_not_available, 10049},
    {std::errc::network_down, 10050},
    {std::errc::network_unreachable, 10051},
    {std::errc::network_reset, 10052},
    {std::errc::connection_aborted, 10053},
    {std::errc::connection_reset, 10054},
    {std::errc::broken_pipe, 10054},
    {std::errc::no_buffer_space, 10055},
    {std::errc::not_enough_memory, 10055},
    {std::errc::already_connected, 10056},
    {std::errc::not_connected, 10057},
    {std::errc::timed_out, 10060},
    {std::errc::connection_refused, 10061},
    {std::errc::too_many_symbolic_link_levels, 10062},
    {std::errc::filename_too_long, 10063},
    {std::errc::host_unreachable, 10065},
    {std::errc::directory_not_empty, 10066},
};

int NumberForGenericError(const std::error_code& error) {
    for (const auto& [condition, number] : kGenericNumbers) {
        if (error == condition) {
            return number;
        }
    }
    return error.value();
}

} // namespace

// The resolver's errors are system errors here too (Asio's netdb and
// addrinfo categories are the system's own), so they are told apart by
// number alone.
int SocketErrorNumber(const std::error_code& error) {
    const std::error_category& category = error.category();
    if (category == asio::error::get_misc_category()) {
        return error == asio::error::already_open ? 10056 : error.value();
    }
    if (category == std::generic_category()) {
        return NumberForGenericError(error);
    }
    if (category == asio::error::get_system_category() || category == std::system_category()) {
        return NumberForSystemError(error.value());
    }
    return error.value();
}

} // namespace httpsms
