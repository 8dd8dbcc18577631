// exchange-bench: one GatewayExchange for the whole run, posting the same
// recipient and message over and over with no pause, timed per exchange the
// way the send run drives it: PostRequest, then ConnectionOpen and, when it
// is true, DropConnection. An https URL is checked against the system's
// trust store, or against the certificates of --trust FILE.

#include "bench/BenchHarness.h"
#include "bench/BenchRequest.h"
#include "sending/GatewayExchange.h"
#include "sending/Text.h"
#include "sending/net/NetworkDialing.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <iterator>

namespace {

using httpsms::Text;

// Inputs that make the 83-byte body raw-bench and curl-bench post as given.
const Text kUserName = "benchuser";
const Text kPassword = "benchpass";
const Text kNumber = "0912345678";
// 中文 OK CR LF 1+1=2 & 50%
const Text kMessage =
    "\xA4\xA4\xA4\xE5\x20\x4F\x4B\x0D\x0A\x31\x2B\x31\x3D\x32\x20\x26\x20\x35\x30\x25";

class TimedExchange {
  public:
    explicit TimedExchange(httpsms::GatewayExchange& exchange) : m_exchange(exchange) {}

    bool operator()() {
        bool ok = false;
        try {
            m_exchange.PostRequest(kUserName, kPassword, kNumber, kMessage, m_reply);
            ok = m_reply == httpsms::bench::kBenchReplyText;
            if (!ok) {
                m_noteFailure("unexpected reply text");
            }
        } catch (const httpsms::Failure& failure) {
            m_noteFailure(failure.what());
        } catch (const std::exception& error) {
            m_noteFailure(error.what());
        }
        if (m_exchange.ConnectionOpen()) {
            m_exchange.DropConnection();
        }
        return ok;
    }

  private:
    httpsms::GatewayExchange& m_exchange;
    Text m_reply;
    httpsms::bench::FirstFailureNote m_noteFailure{"exchange-bench"};
};

} // namespace

int main(int argc, char** argv) {
    using namespace httpsms::bench;
    const HarnessOptions options = ParseHarnessOptions(argc, argv, "exchange", true);
    httpsms::ExchangeSettings settings;
    settings.sendAddress = options.url;
    if (!options.trustFile.empty()) {
        std::ifstream in(options.trustFile, std::ios::binary);
        settings.trustedCertificates.assign(std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>());
        if (!in || settings.trustedCertificates.empty()) {
            std::fprintf(stderr, "exchange-bench: cannot read %s\n", options.trustFile.c_str());
            return 2;
        }
    }
    httpsms::GatewayExchange exchange = MakeNetworkExchange(settings);
    TimedExchange one(exchange);
    return ReportFigures(options, RunTimedLoop(options, one));
}
