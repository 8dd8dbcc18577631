#pragma once
// One PostRequest with its outcome caught, for tests that compare outcomes
// in tables: the failure message (empty on success), its kind and the reply
// text; and the short limits the exchange tests run with.

#include "sending/GatewayExchange.h"

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace httpsms {

// " - 閘道可能已收到此簡訊，重送前請先確認": what the log adds to the error line
// of a recipient the gateway may have received.
inline const Text kMayHaveReceivedLogged =
    "\x20\x2D\x20\xB9\x68\xB9\x44\xA5\x69\xAF\xE0\xA4\x77\xA6\xAC\xA8\xEC\xA6\xB9\xC2\xB2\xB0"
    "\x54\xA1\x41\xAD\xAB\xB0\x65\xAB\x65\xBD\xD0\xA5\xFD\xBD\x54\xBB\x7B";

// Short enough that a row which waits for a limit ends quickly, long enough
// for loopback data on a busy machine.
inline ExchangeSettings ShortLimits(Text sendAddress) {
    ExchangeSettings settings;
    settings.sendAddress = std::move(sendAddress);
    settings.readTimeout = std::chrono::milliseconds(300);
    settings.connectTimeout = std::chrono::milliseconds(300);
    settings.failureBodyTimeout = std::chrono::milliseconds(100);
    settings.idleSlice = std::chrono::milliseconds(10);
    settings.connectSlice = std::chrono::milliseconds(10);
    return settings;
}

struct PostOutcome {
    Text failure; // empty when the post succeeded
    Text replyText;
    std::optional<FailureKind> failureKind; // none when the post succeeded
};

struct PostInput {
    Text userName = "user";
    Text password = "fake-password";
    Text number = "0912345678";
    Text message = "hello";
};

inline PostOutcome Post(GatewayExchange& exchange, const PostInput& input = {}) {
    PostOutcome outcome;
    outcome.replyText = "left over from an earlier call";
    try {
        exchange.PostRequest(input.userName, input.password, input.number, input.message,
                             outcome.replyText);
    } catch (const Failure& failure) {
        outcome.failure = failure.Message();
        outcome.failureKind = failure.Kind();
    }
    return outcome;
}

// The parts of one request as a server received it.
struct ReceivedRequest {
    Text requestLine;
    std::vector<std::pair<Text, Text>> headers; // in order, values as sent
    Text body;
    bool complete = false; // the empty line after the head arrived

    // Every value of the header `name` (ASCII case ignored), in order.
    std::vector<Text> Values(std::string_view name) const {
        std::vector<Text> values;
        for (const auto& [fieldName, value] : headers) {
            if (SameName(fieldName, name)) {
                values.push_back(value);
            }
        }
        return values;
    }

    static ReceivedRequest Parse(std::string_view raw) {
        ReceivedRequest request;
        const std::size_t headEnd = raw.find("\r\n\r\n");
        request.complete = headEnd != std::string_view::npos;
        const std::string_view head = raw.substr(0, headEnd);
        if (request.complete) {
            request.body = Text(raw.substr(headEnd + 4));
        }
        std::size_t start = 0;
        while (start <= head.size()) {
            std::size_t end = head.find("\r\n", start);
            if (end == std::string_view::npos) {
                end = head.size();
            }
            const std::string_view line = head.substr(start, end - start);
            if (start == 0) {
                request.requestLine = Text(line);
            } else if (const std::size_t colon = line.find(": "); colon != line.npos) {
                request.headers.emplace_back(Text(line.substr(0, colon)),
                                             Text(line.substr(colon + 2)));
            }
            start = end + 2;
        }
        return request;
    }

  private:
    static bool SameName(std::string_view a, std::string_view b) {
        if (a.size() != b.size()) {
            return false;
        }
        for (std::size_t i = 0; i < a.size(); ++i) {
            auto lower = [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return byte >= 'A' && byte <= 'Z' ? byte + 32 : byte;
            };
            if (lower(a[i]) != lower(b[i])) {
                return false;
            }
        }
        return true;
    }
};

} // namespace httpsms
