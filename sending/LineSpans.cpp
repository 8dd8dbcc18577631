#include "sending/LineSpans.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace httpsms {
namespace {

// A table of result codes can be megabytes of lines of some twenty bytes, so
// a scan by memchr would pay a call for every line. The bytes are classified
// instead a block at a time, one bit a byte, and the line ends are taken
// from the bits.
constexpr std::size_t kBlock = 64;

struct BreakBits {
    std::uint64_t cr;
    std::uint64_t lf;
};

BreakBits BreakBitsOfPart(const char* at, std::size_t count) {
    BreakBits bits{0, 0};
    for (std::size_t i = 0; i < count; ++i) {
        const auto byte = static_cast<unsigned char>(at[i]);
        bits.cr |= std::uint64_t{byte == '\r'} << i;
        bits.lf |= std::uint64_t{byte == '\n'} << i;
    }
    return bits;
}

#if defined(__SSE2__)
inline std::uint64_t BitsOf(__m128i bytes, char byte) {
    return static_cast<std::uint32_t>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
}

inline BreakBits BreakBitsOfBlock(const char* at) {
    const auto* blocks = reinterpret_cast<const __m128i*>(at);
    const __m128i bytes0 = _mm_loadu_si128(blocks);
    const __m128i bytes1 = _mm_loadu_si128(blocks + 1);
    const __m128i bytes2 = _mm_loadu_si128(blocks + 2);
    const __m128i bytes3 = _mm_loadu_si128(blocks + 3);
    return {BitsOf(bytes0, '\r') | BitsOf(bytes1, '\r') << 16 | BitsOf(bytes2, '\r') << 32 |
                BitsOf(bytes3, '\r') << 48,
            BitsOf(bytes0, '\n') | BitsOf(bytes1, '\n') << 16 | BitsOf(bytes2, '\n') << 32 |
                BitsOf(bytes3, '\n') << 48};
}
#else
inline BreakBits BreakBitsOfBlock(const char* at) {
    return BreakBitsOfPart(at, kBlock);
}
#endif

// The line breaks of one block, bit i standing for byte `base + i`.
struct BlockBreaks {
    std::size_t base;
    // The bytes that end a line: every CR, and every LF that no CR precedes.
    std::uint64_t ends;
    // The CRs that an LF follows, so that the next line begins a byte later.
    std::uint64_t pairs;
};

// Gives the line breaks of the `count` bytes from `base` (a whole block but
// for the last). `crBefore` tells whether the byte before them is a CR, and
// is then set for the next block.
inline BlockBreaks BreaksOfBlock(std::string_view text, std::size_t base, std::size_t count,
                                 bool& crBefore) {
    const BreakBits bits = count == kBlock ? BreakBitsOfBlock(text.data() + base)
                                           : BreakBitsOfPart(text.data() + base, count);
    const bool lfAfter = base + count < text.size() && text[base + count] == '\n';
    const std::uint64_t afterCr = (bits.cr << 1) | std::uint64_t{crBefore};
    const std::uint64_t beforeLf = (bits.lf >> 1) | (std::uint64_t{lfAfter} << (count - 1));
    crBefore = ((bits.cr >> (count - 1)) & 1u) != 0;
    return {base, bits.cr | (bits.lf & ~afterCr), bits.cr & beforeLf};
}

// Calls `take(BlockBreaks)` for every block of the text, in order.
template <typename Take> void ForEachBlock(std::string_view text, Take take) {
    bool crBefore = false;
    std::size_t base = 0;
    for (; text.size() - base > kBlock; base += kBlock) {
        take(BreaksOfBlock(text, base, kBlock, crBefore));
    }
    if (base < text.size()) {
        take(BreaksOfBlock(text, base, text.size() - base, crBefore));
    }
}

// Room for the spans, with the kBlock spans that one more block may add to
// spare. The lines of a text up to kSample bytes are counted; a longer text
// is reckoned from its first kSample bytes with an eighth to spare: counting
// it all would cost about as much as finding its lines, and growing from
// nothing would copy the spans again and again. Where lines come thicker
// further on, the room grows as it runs out.
std::size_t ExpectedLineCount(std::string_view text) {
    constexpr std::size_t kSample = 64 * 1024;
    const std::string_view sample = text.substr(0, kSample);
    std::size_t ends = 0;
    ForEachBlock(sample, [&ends](const BlockBreaks& block) {
        ends += static_cast<std::size_t>(std::popcount(block.ends));
    });
    if (sample.size() == text.size()) {
        return ends + kBlock;
    }
    const std::size_t perSample = ends + ends / 8 + 1;
    return perSample * (text.size() / kSample + 1);
}

} // namespace

std::vector<LineSpan> FindLines(std::string_view text) {
    std::vector<LineSpan> lines(ExpectedLineCount(text));
    std::size_t count = 0;
    std::size_t start = 0;
    ForEachBlock(text, [&](const BlockBreaks& block) {
        if (lines.size() - count < kBlock) {
            lines.resize(lines.size() * 2 + kBlock);
        }
        LineSpan* out = lines.data() + count;
        for (std::uint64_t bits = block.ends; bits != 0; bits &= bits - 1) {
            const auto bit = static_cast<unsigned>(std::countr_zero(bits));
            const std::size_t end = block.base + bit;
            *out++ = {start, end - start};
            start = end + 1 + ((block.pairs >> bit) & 1u);
        }
        count = static_cast<std::size_t>(out - lines.data());
    });
    lines.resize(count);
    if (start < text.size()) {
        lines.emplace_back(start, text.size() - start);
    }
    return lines;
}

} // namespace httpsms
