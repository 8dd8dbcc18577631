// The send run in the core over 100,000 blank lines and one number, beside
// finding and trimming the same lines once.

#include "bench/SendRunBench.h"

#include "sending/FixedFields.h"
#include "sending/GatewayExchange.h"
#include "sending/LineSpans.h"
#include "sending/net/NetworkDialing.h"
#include "tests/support/TempDirectory.h"

#include <arpa/inet.h>
#include <exception>
#include <memory>
#include <netinet/in.h>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace httpsms::bench {
namespace {

const Text kNumber = "0912345678";

// A loopback port bound but not listening: every connection to it is
// refused at once, and no other program can take the port while it lives.
class RefusingPort {
  public:
    // Port 0 in the zeroed address lets the kernel pick a free port, which getsockname then reads
    // back. Leaving out listen() is what makes connections fail at once.
    RefusingPort() : m_socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), length) == 0 &&
            ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            m_port = ntohs(address.sin_port);
        }
    }
    ~RefusingPort() { ::close(m_socket); }
    // A copy would close the same descriptor twice.
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;

    int Port() const { return m_port; }

  private:
    int m_socket;
    int m_port = 0;
};

void SendRunOverBlankLines(benchmark::State& state) {
    const Text recipients = BlankLinesThenANumber(state.range(0));
    // The text is built once, outside the timed loop, and captured by reference. That holds
    // because TimeSendRuns calls the maker only before it returns.
    TimeSendRuns(state, [&recipients] {
        return std::make_unique<FixedFields>(FieldValues{.userName = "benchuser",
                                                         .password = "benchpass",
                                                         .recipients = recipients,
                                                         .message = "hi"});
    });
}

// The floor: every line found and trimmed once.
void FindAndTrimLines(benchmark::State& state) {
    const Text text = BlankLinesThenANumber(state.range(0));
    for (auto _ : state) {
        std::size_t numbers = 0;
        for (const LineSpan& line : FindLines(text)) {
            // The view avoids copying each line. Blank lines trim to nothing, so only the number
            // is counted.
            if (!TrimLowBytes(std::string_view(text).substr(line.offset, line.length)).empty()) {
                ++numbers;
            }
        }
        benchmark::DoNotOptimize(numbers);
        if (numbers != 1) {
            FailRun(state, "the lines did not hold one number");
            break;
        }
    }
}

} // namespace

// For 2 blank lines this gives "\r\n\r\n0912345678", 14 bytes, with no line end after the number.
Text BlankLinesThenANumber(long blankLines) {
    Text text;
    for (long i = 0; i < blankLines; ++i) {
        text += "\r\n";
    }
    return text + kNumber;
}

void TimeSendRuns(benchmark::State& state, const FieldsMaker& makeFields) {
    const RefusingPort port;
    ExchangeSettings settings;
    settings.sendAddress = "http://127.0.0.1:" + std::to_string(port.Port()) + "/send";
    GatewayExchange exchange = MakeNetworkExchange(settings);
    const ResultCodes codes;
    const TempDirectory directory;
    SendRunSeams seams;
    seams.pause = [](std::chrono::milliseconds) {};
    seams.localClock = [] { return std::tm{}; };
    seams.workingDirectory = directory.Path();
    for (auto _ : state) {
        ActivityLog log;
        try {
            const std::unique_ptr<FieldSource> fields = makeFields();
            SendRun(exchange, codes, log, seams).Perform(*fields);
        } catch (const std::exception& error) {
            FailRun(state, error.what());
            break;
        }
        const std::vector<Text>& entries = log.Entries();
        if (entries.size() != 2 || entries[1].find(kNumber) == Text::npos) {
            FailRun(state, "the run did not post to the one number alone");
            break;
        }
    }
}

// The ratio table in MicroBenchMain.cpp looks both benchmarks up by name and argument, such as
// "FindAndTrimLines/100000". After a rename or another kBlankLines the pair is skipped without a
// message.
BENCHMARK(SendRunOverBlankLines)->Arg(kBlankLines)->Unit(benchmark::kMillisecond);
BENCHMARK(FindAndTrimLines)->Arg(kBlankLines)->Unit(benchmark::kMillisecond);

} // namespace httpsms::bench
