#include "sending/net/SocketErrorNumber.h"

#include <asio.hpp>
#include <cerrno>
#include <utility>

namespace httpsms {
namespace {

// Windows Sockets numbers are 10000 plus the classic BSD errno; the local
// errno values differ from BSD's, so every pair is written out. EPIPE is a
// write to a connection the peer has gone from, which Windows reports as a
// reset (10054), not as a local abort (10053).
constexpr std::pair<int, int> kErrnoNumbers[] = {
    {EINTR, 10004},           {ECANCELED, 10004},    {EBADF, 10009},
    {EACCES, 10013},          {EPERM, 10013},        {EFAULT, 10014},
    {EINVAL, 10022},          {EMFILE, 10024},       {ENFILE, 10024},
    {EWOULDBLOCK, 10035},     {EINPROGRESS, 10036},  {EALREADY, 10037},
    {ENOTSOCK, 10038},        {EDESTADDRREQ, 10039}, {EMSGSIZE, 10040},
    {EPROTOTYPE, 10041},      {ENOPROTOOPT, 10042},  {EPROTONOSUPPORT, 10043},
    {ESOCKTNOSUPPORT, 10044}, {EOPNOTSUPP, 10045},   {EPFNOSUPPORT, 10046},
    {EAFNOSUPPORT, 10047},    {EADDRINUSE, 10048},   {EADDRNOTAVAIL, 10049},
    {ENETDOWN, 10050},        {ENETUNREACH, 10051},  {ENETRESET, 10052},
    {ECONNABORTED, 10053},    {ECONNRESET, 10054},   {EPIPE, 10054},
    {ENOBUFS, 10055},         {ENOMEM, 10055},       {EISCONN, 10056},
    {ENOTCONN, 10057},        {ESHUTDOWN, 10058},    {ETOOMANYREFS, 10059},
    {ETIMEDOUT, 10060},       {ECONNREFUSED, 10061}, {ELOOP, 10062},
    {ENAMETOOLONG, 10063},    {EHOSTDOWN, 10064},    {EHOSTUNREACH, 10065},
    {ENOTEMPTY, 10066},
};

int NumberForErrno(int value) {
    for (const auto& [errnoValue, number] : kErrnoNumbers) {
        if (errnoValue == value) {
            return number;
        }
    }
    return value;
}

// A resolver that cannot give an address for the name, for whatever reason,
// is what users know as "Host not found."; only a broken resolver differs.
int NumberForResolverError(const std::error_code& error) {
    if (error == asio::error::no_recovery) {
        return 11003;
    }
    if (error == asio::error::service_not_found) {
        return 10109;
    }
    if (error == asio::error::socket_type_not_supported) {
        return 10044;
    }
    return 11001;
}

int NumberForMiscError(const std::error_code& error) {
    if (error == asio::error::already_open) {
        return 10056;
    }
    return error.value();
}

} // namespace

int SocketErrorNumber(const std::error_code& error) {
    const std::error_category& category = error.category();
    if (category == asio::error::get_netdb_category() ||
        category == asio::error::get_addrinfo_category()) {
        return NumberForResolverError(error);
    }
    if (category == asio::error::get_misc_category()) {
        return NumberForMiscError(error);
    }
    if (category == asio::error::get_system_category() || category == std::system_category() ||
        category == std::generic_category()) {
        return NumberForErrno(error.value());
    }
    return error.value();
}

} // namespace httpsms
