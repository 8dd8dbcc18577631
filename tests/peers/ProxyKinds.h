#pragma once
// The two proxies the peer tests run through, as a test parameter, and the
// login line a client gives them.

#include "tests/peers/PeerDaemons.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace httpsms {

enum class Proxy { Tinyproxy, Squid };

inline std::string ProxyName(const testing::TestParamInfo<Proxy>& info) {
    return info.param == Proxy::Tinyproxy ? "Tinyproxy" : "Squid";
}

inline void PrintTo(Proxy proxy, std::ostream* out) {
    *out << (proxy == Proxy::Tinyproxy ? "tinyproxy" : "squid");
}

// Written here apart from the program's own encoder, so that what a raw
// client sends does not lean on the code under test.
inline std::string Base64(const std::string& bytes) {
    static const char* alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        unsigned n = 0;
        for (std::size_t k = 0; k < 3; ++k) {
            n = n << 8 | (i + k < bytes.size() ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        }
        const std::size_t present = std::min<std::size_t>(bytes.size() - i, 3);
        for (std::size_t k = 0; k < 4; ++k) {
            out += k <= present ? alphabet[n >> (18 - 6 * k) & 63] : '=';
        }
    }
    return out;
}

// "Proxy-Authorization: Basic ..." CR LF for an account with a user name,
// nothing for an open proxy.
inline std::string ProxyAuthorizationLine(const ProxyAccount& account) {
    if (account.userName.empty()) {
        return "";
    }
    return "Proxy-Authorization: Basic " + Base64(account.userName + ":" + account.password) +
           "\r\n";
}

} // namespace httpsms
