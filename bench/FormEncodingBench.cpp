// Form encoding of a message beside memcpy of the same bytes.

#include "bench/MicroBench.h"
#include "sending/Text.h"
#include "sending/http/FormEncoding.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace httpsms::bench {
namespace {

// 中文 OK CR LF 1+1=2 & 50%: double-byte characters, letters, a blank, a
// line break and the bytes the form must escape, as a real message mixes them.
constexpr std::string_view kPiece =
    "\xa4\xa4\xa4\xe5\x20\x4f\x4b\x0d\x0a\x31\x2b\x31\x3d\x32\x20\x26\x20\x35\x30\x25";

Text MessageOf(std::size_t size) {
    Text message;
    while (message.size() < size) {
        message += kPiece.substr(0, size - message.size());
    }
    return message;
}

// The length the encoding must give: one byte for a digit, an ASCII letter or
// a blank, three for any other byte.
std::size_t EncodedSizeOf(const Text& message) {
    std::size_t size = 0;
    for (const char byte : message) {
        const auto b = static_cast<unsigned char>(byte);
        const bool plain =
            (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == ' ';
        size += plain ? 1 : 3;
    }
    return size;
}

void EncodeFormValue(benchmark::State& state) {
    const Text message = MessageOf(static_cast<std::size_t>(state.range(0)));
    const std::size_t expected = EncodedSizeOf(message);
    for (auto _ : state) {
        Text encoded = httpsms::EncodeFormValue(message);
        benchmark::DoNotOptimize(encoded.data());
        if (encoded.size() != expected) {
            FailRun(state, "EncodeFormValue gave the wrong length");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void Memcpy(benchmark::State& state) {
    const Text message = MessageOf(static_cast<std::size_t>(state.range(0)));
    std::vector<char> copy(message.size());
    for (auto _ : state) {
        std::memcpy(copy.data(), message.data(), message.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(EncodeFormValue)->Arg(1024)->Arg(65536);
BENCHMARK(Memcpy)->Arg(1024)->Arg(65536);

} // namespace httpsms::bench
