#include "sending/LineSpans.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace httpsms {
namespace {

// The table of result codes can be megabytes of short lines, so the bytes
// are classified a block at a time: one bit a byte for CR and one for LF.
constexpr std::size_t kBlock = 16;

struct BreakBits {
    std::uint32_t cr;
    std::uint32_t lf;
};

BreakBits BreakBitsOfPart(const char* at, std::size_t count) {
    BreakBits bits{0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        bits.cr |= std::uint32_t{byte == '\r'} << i;
        bits.lf |= std::uint32_t{byte == '\n'} << i;
    }
    return bits;
}

BreakBits BreakBitsOfBlock(const char* at) {
#if defined(__SSE2__)
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    return {static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')))),
            static_cast<std::uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n'))))};
#else
    return BreakBitsOfPart(at, kBlock);
#endif
}

// Calls `take(base, bits)` for every block of the text, where bit i of `bits`
// is set when byte `base + i` ends a line: a CR, or an LF that no CR precedes.
template <typename Take> void ForEachBlockOfLineEnds(std::string_view text, Take take) {
    bool crBefore = false;
    for (std::size_t base = 0; base < text.size(); base += kBlock) {
        const std::size_t count = std::min(kBlock, text.size() - base);
        const BreakBits bits = count == kBlock ? BreakBitsOfBlock(text.data() + base)
                                               : BreakBitsOfPart(text.data() + base, count);
        const std::uint32_t afterCr = (bits.cr << 1) | std::uint32_t{crBefore};
        take(base, bits.cr | (bits.lf & ~afterCr));
        crBefore = ((bits.cr >> (count - 1)) & 1u) != 0;
    }
}

} // namespace

std::vector<LineSpan> FindLines(std::string_view text) {
    std::size_t ends = 0;
    ForEachBlockOfLineEnds(text, [&ends](std::size_t, std::uint32_t bits) {
        ends += static_cast<std::size_t>(std::popcount(bits));
    });
    std::vector<LineSpan> lines;
    lines.reserve(ends + 1);
    std::size_t start = 0;
    ForEachBlockOfLineEnds(text, [&](std::size_t base, std::uint32_t bits) {
        for (; bits != 0; bits &= bits - 1) {
            const std::size_t end = base + static_cast<std::size_t>(std::countr_zero(bits));
            lines.push_back({start, end - start});
            const bool crLf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            start = end + (crLf ? 2 : 1);
        }
    });
    if (start < text.size()) {
        lines.push_back({start, text.size() - start});
    }
    return lines;
}

} // namespace httpsms
