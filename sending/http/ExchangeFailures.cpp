/*
 * Turns socket, resolver, TLS and exchange failures into the numbers and texts that are reported.
 * An error code is first sorted by its category, because the same value means different things in
 * different categories, and then mapped to a Windows Sockets number. That number is looked up in a
 * sorted table for its text. Exchange and TLS failures have no number and take their wording from
 * their kind alone, TLS ones with the library's own text added.
 */
#include "sending/http/ExchangeFailures.h"

#include <algorithm>
#include <array>
#include <asio.hpp>
#include <cerrno>
#include <string>
#include <utility>

namespace httpsms {
namespace {

constexpr std::string_view kSocketErrorPrefix = "Socket Error # ";

// The text refers to a string literal, so a view of it stays valid for the whole run of the
// program.
struct SocketErrorEntry {
    int number;
    std::string_view text;
};

// Sorted by number.
constexpr std::array<SocketErrorEntry, 39> kSocketErrorTexts{{
    {10004, "Interrupted system call."},
    {10009, "Bad file number."},
    {10013, "Access denied."},
    {10014, "Bad address."},
    {10022, "Invalid argument."},
    {10024, "Too many open files."},
    {10035, "Operation would block. "},
    {10036, "Operation now in progress."},
    {10037, "Operation already in progress."},
    {10038, "Socket operation on non-socket."},
    {10039, "Destination address required."},
    {10040, "Message too long."},
    {10041, "Protocol wrong type for socket."},
    {10042, "Bad protocol option."},
    {10043, "Protocol not supported."},
    {10044, "Socket type not supported."},
    {10045, "Operation not supported on socket."},
    {10046, "Protocol family not supported."},
    {10047, "Address family not supported by protocol family."},
    {10048, "Address already in use."},
    {10049, "Cannot assign requested address."},
    {10050, "Network is down."},
    {10051, "Network is unreachable."},
    {10052, "Net dropped connection or reset."},
    {10053, "Software caused connection abort."},
    {10054, "Connection reset by peer."},
    {10055, "No buffer space available."},
    {10056, "Socket is already connected."},
    {10057, "Socket is not connected."},
    {10058, "Cannot send or receive after socket is closed."},
    {10059, "Too many references, cannot splice."},
    {10060, "Connection timed out."},
    {10061, "Connection refused."},
    {10062, "Too many levels of symbolic links."},
    {10063, "File name too long."},
    {10064, "Host is down."},
    {10065, "No route to host."},
    {10066, "Directory not empty"},
    {11001, "Host not found."},
}};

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

// The first matching pair wins, so two names for one errno value do no harm. On Linux a refused
// connection is errno 111 and gives 10061. A value without a pair comes back unchanged.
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
    // Comparing with an Asio constant checks the category as well as the value, so equal numbers
    // from the two resolver categories are not mixed up.
    if (error == asio::error::no_recovery) {
        return 11003;
    }
    if (error == asio::error::service_not_found) {
        return 10109;
    }
    if (error == asio::error::socket_type_not_supported) {
        return 10044;
    }
    // Whatever is left ends here, a temporary resolver failure as well as an unknown name.
    return 11001;
}

// Only "already open" has a counterpart among the socket errors; the other values pass through as
// they are and find no text in the table.
int NumberForMiscError(const std::error_code& error) {
    if (error == asio::error::already_open) {
        return 10056;
    }
    return error.value();
}

// The binary search relies on the table being sorted by number; an entry out of order could become
// unfindable. It yields the first entry not below the number, so 10023 lands on 10024 and the
// equality test turns that into an empty text. The end test must come before the entry is read, as
// for 12000.
std::string_view SocketErrorText(int number) {
    const auto* entry = std::lower_bound(
        kSocketErrorTexts.begin(), kSocketErrorTexts.end(), number,
        [](const SocketErrorEntry& candidate, int wanted) { return candidate.number < wanted; });
    return entry != kSocketErrorTexts.end() && entry->number == number ? entry->text
                                                                       : std::string_view();
}

std::string_view TlsLeadIn(TlsFailure kind) {
    switch (kind) {
    case TlsFailure::CertificateVerification:
        return "Certificate verification failed: ";
    case TlsFailure::Handshake:
        return "TLS handshake failed: ";
    case TlsFailure::Record:
        return "TLS error: ";
    }
    // Reached only by a value outside the enumerators; it reads like a record error.
    return "TLS error: ";
}

} // namespace

// 10061 gives "Socket Error # 10061", a CR LF and "Connection refused."; a number the table lacks
// keeps the CR LF with nothing after it.
Text SocketErrorMessage(int number) {
    return Text(kSocketErrorPrefix) + std::to_string(number) + "\r\n" +
           Text(SocketErrorText(number));
}

int SocketErrorNumber(const std::error_code& error) {
    const std::error_category& category = error.category();
    // Resolver codes have numbering of their own and must not reach the errno table, where the
    // same value could stand for an unrelated error.
    if (category == asio::error::get_netdb_category() ||
        category == asio::error::get_addrinfo_category()) {
        return NumberForResolverError(error);
    }
    if (category == asio::error::get_misc_category()) {
        return NumberForMiscError(error);
    }
    // Both the system and the generic category are looked up as errno values, so an error gives
    // the same number whichever of them carried it.
    if (category == asio::error::get_system_category() || category == std::system_category() ||
        category == std::generic_category()) {
        return NumberForErrno(error.value());
    }
    return error.value();
}

// The switch has no default label, which lets a compiler warn about an enumerator without a text;
// a value outside the enumeration falls through to the last return.
Text FailureText(ExchangeFailure failure) {
    switch (failure) {
    case ExchangeFailure::ReadTimeout:
        return "Read Timeout";
    case ExchangeFailure::ConnectTimedOut:
        return "Connect timed out.";
    case ExchangeFailure::ConnectionClosedGracefully:
        return "Connection Closed Gracefully.";
    case ExchangeFailure::MaxLineLengthExceeded:
        return "Max line length exceeded.";
    case ExchangeFailure::UndefinedSituation:
        return "Undefined situation";
    case ExchangeFailure::ReplyHeadTooLarge:
        return "Reply header block too large.";
    case ExchangeFailure::TooManyInterimReplies:
        return "Too many interim replies.";
    }
    return "Undefined situation";
}

// A handshake failure with "wrong version number" becomes "TLS handshake failed: Wrong version
// number.", the byte at index 22 being raised to upper case.
Text TlsFailureMessage(TlsFailure kind, std::string_view openSslText) {
    Text message = Text(TlsLeadIn(kind)) + Text(openSslText);
    const std::size_t first = TlsLeadIn(kind).size();
    // The size test covers an empty library text, where no byte follows the lead-in. Only ASCII
    // letters are changed, whatever the locale.
    if (message.size() > first && message[first] >= 'a' && message[first] <= 'z') {
        message[first] = static_cast<char>(message[first] - 'a' + 'A');
    }
    // The lead-in is never empty, so there is a last byte to look at; a text that already ends in
    // a full stop gets no second one.
    if (message.back() != '.') {
        message += '.';
    }
    return message;
}

} // namespace httpsms
