#pragma once
// The exchange's time limits and its longest line, as built in. The
// exchange's settings start from them, and the dialer and the connection
// are given the exchange's (sending/net/NetworkDialer.h); where either is
// made on its own, in a test or a benchmark, it starts from the same.

#include <chrono>
#include <cstddef>

namespace httpsms::limits {

inline constexpr std::chrono::milliseconds kRead{30000};
inline constexpr std::chrono::milliseconds kConnect{30000};
inline constexpr std::chrono::milliseconds kFailureBody{2000};
inline constexpr std::chrono::milliseconds kIdleSlice{250};
inline constexpr std::chrono::milliseconds kConnectSlice{125};
// However the peer trickles its data, one post ends by then with "Read
// Timeout".
inline constexpr std::chrono::milliseconds kPost{300000};
inline constexpr std::size_t kMaxLineLength = 16384;

} // namespace httpsms::limits
