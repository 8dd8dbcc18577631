#pragma once
// A GatewayExchange whose connections are played in memory by a
// ScriptedDialer, one script a dial, for the tables whose subject is not
// the network: the replies' bytes, the run's flow, the log, the files.

#include "sending/GatewayExchange.h"
#include "tests/sending/ScriptedDialer.h"
#include "tests/support/PostOutcome.h"

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace httpsms {

// The address the in-memory tables post to; no name of it is ever looked up.
inline const Text kInMemoryAddress = "http://gateway.test/send";

class InMemoryExchange {
  public:
    explicit InMemoryExchange(std::vector<TransportScript> scripts,
                              const ExchangeSettings& settings = ShortLimits(kInMemoryAddress)) {
        auto dialer = std::make_unique<ScriptedDialer>(settings.idleSlice);
        m_dialer = dialer.get();
        for (TransportScript& script : scripts) {
            m_dialer->Add(std::move(script));
        }
        m_exchange.emplace(settings, std::move(dialer));
    }
    InMemoryExchange(const InMemoryExchange&) = delete;
    InMemoryExchange& operator=(const InMemoryExchange&) = delete;

    GatewayExchange& Exchange() { return *m_exchange; }
    ScriptedDialer& Dialer() { return *m_dialer; }
    const ScriptedDialer& Dialer() const { return *m_dialer; }

  private:
    ScriptedDialer* m_dialer = nullptr; // owned by the exchange
    std::optional<GatewayExchange> m_exchange;
};

// How a peer goes on once its reply is out: it closes, it stays silent and
// keeps the connection, or the next read fails as a reset does.
enum class Then { Close, KeepOpen, Reset };

// A peer that sends `reply` (one read takes it whole) and then does `then`.
inline TransportScript Replying(Text reply, Then then = Then::Close) {
    TransportScript script = Playing({std::move(reply)}, then != Then::Close);
    if (then == Then::Reset) {
        script.failAtRead = 1;
        script.failure = Failure::Socket(10054);
    }
    return script;
}

} // namespace httpsms
