/*
 * Feeds scripted reply bytes from a MemoryByteSource through a ReplyReader and checks what comes
 * out: status, headers, body, failure text and how much was read. ReadReply does one such run and
 * packs the result into an Outcome, so that whole runs can be compared with each other. The table
 * kFramingCases serves three tests: one plays each row in several piece sizes, and two play it
 * again with a failure put in at each read or each byte. The remaining tests pin the parsing
 * helpers, the header fields, the size limits and the timeouts. A head has to be read before its
 * body, since ReadBody takes the head to learn how the body is framed.
 */
#include "sending/Failure.h"
#include "sending/http/ReplyReader.h"
#include "tests/sending/MemoryByteSource.h"

#include <gtest/gtest.h>
#include <limits>

namespace httpsms {
namespace {

using std::chrono::milliseconds;
using AtEnd = MemoryByteSource::AtEnd;

// Used for heads and, through ReadReply, for bodies; the discarded-body test picks a different
// value for the body so that the two can be told apart.
constexpr milliseconds kTimeout{30000};
// One byte at a time, odd pieces, and everything in one read.
constexpr std::size_t kSplits[] = {1, 2, 7, std::numeric_limits<std::size_t>::max()};

// What one run left behind, filled in as far as the run got. The defaulted comparison includes
// both counters, so two outcomes are equal only if the reader also made the same number of reads
// and took the same number of bytes.
struct Outcome {
    // Stays empty when no final head was returned, and also when the status line holds no usable
    // number.
    std::optional<int> status;
    Text statusLine;
    bool closedInHead = false;
    Text body;
    Text failure;
    std::size_t reads = 0;     // that the reader made of its source
    std::size_t bytesRead = 0; // that the source handed out

    bool operator==(const Outcome&) const = default;
};

// Runs one reply from head to body, with at most `piece` bytes per read. What happens after the
// last byte is chosen by `atEnd`, and `failAt` can put in a failure earlier. A Failure becomes
// text in the outcome instead of leaving the function, so callers can check the text together with
// the part of the body that came before it.
Outcome ReadReply(const Text& bytes, std::size_t piece, AtEnd atEnd = AtEnd::Close,
                  ReplyLimits limits = {},
                  std::optional<MemoryByteSource::FailurePoint> failAt = std::nullopt) {
    MemoryByteSource source(bytes, piece, atEnd);
    if (failAt) {
        source.FailAt(*failAt);
    }
    ReplyReader reader(source, limits);
    Outcome outcome;
    try {
        const ReplyHead head = reader.ReadFinalHead(kTimeout, nullptr);
        // The head is copied into the outcome before the body is read: if ReadBody throws, the
        // status is still there, as the rows with status 200 and a failure expect.
        outcome.status = head.statusCode;
        outcome.statusLine = head.statusLine;
        outcome.closedInHead = head.closedInHead;
        // The reader writes straight into the outcome, so the bytes stored before a throw are
        // kept. A body returned by value would be lost with the exception.
        reader.ReadBody(head, kTimeout, &outcome.body);
    } catch (const Failure& failure) {
        outcome.failure = failure.Message();
    }
    // Taken after the catch, so the counters hold for failed runs as well; the tests that put in
    // failures depend on that.
    outcome.reads = source.Reads();
    // Bytes handed out, not bytes used: of 48 bytes with 5 left unread this gives 43. With larger
    // pieces it can include bytes that lie past the end of the reply.
    outcome.bytesRead = bytes.size() - source.Unread();
    return outcome;
}

struct ReplyCase {
    const char* name;
    Text bytes;
    // With Timeout and an empty failure, a row also proves that the reader stops by itself: one
    // read past the last byte would end in "Read Timeout". Rows whose body runs until the close
    // need Close.
    AtEnd atEnd;
    std::optional<int> status;
    Text body;
    Text failure;
    // Last and defaulted, so that only the rows cut off inside the head have to name it.
    bool closedInHead = false;
};

// Expected when the close comes before a final status line or inside a chunked body. A body with a
// content length that is cut short by a close is no failure: 4 of 10 bytes give "abcd" and an
// empty failure text.
const Text kClosed = "Connection Closed Gracefully.";
const Text kTimedOut = "Read Timeout";

// Sizes in these rows must match their data, and chunk sizes are hexadecimal: "B" announces the 11
// bytes of ", the world". The length 2^65 would be 0 if it wrapped at 64 bits and would give an
// empty body; the row expects all 8 bytes. Where chunked is not the final coding, the chunk lines
// themselves are expected as part of the body.
const ReplyCase kFramingCases[] = {
    {"content length stops at its count", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA",
     AtEnd::Timeout, 200, "hello", ""},
    {"bare LF line ends", "HTTP/1.1 200 OK\nContent-Length: 2\n\nok", AtEnd::Timeout, 200, "ok",
     ""},
    {"header names ignore case", "HTTP/1.1 200 OK\r\ncontent-LENGTH:3\r\n\r\nabcdef",
     AtEnd::Timeout, 200, "abc", ""},
    {"content length 0 has no body", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\nnot body",
     AtEnd::Timeout, 200, "", ""},
    {"early close keeps what came", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabcd",
     AtEnd::Close, 200, "abcd", ""},
    {"no length reads until close", "HTTP/1.1 200 OK\r\n\r\nuntil\r\nclose", AtEnd::Close, 200,
     "until\r\nclose", ""},
    {"negative length does not count", "HTTP/1.1 200 OK\r\nContent-Length: -6\r\n\r\nabcdefgh",
     AtEnd::Close, 200, "abcdefgh", ""},
    {"signed length does not count", "HTTP/1.1 200 OK\r\nContent-Length: +4\r\n\r\nabcdefgh",
     AtEnd::Close, 200, "abcdefgh", ""},
    {"two numbers do not count", "HTTP/1.1 200 OK\r\nContent-Length: 4 4\r\n\r\nabcdefgh",
     AtEnd::Close, 200, "abcdefgh", ""},
    {"words do not count", "HTTP/1.1 200 OK\r\nContent-Length: crap\r\n\r\nabcdefgh", AtEnd::Close,
     200, "abcdefgh", ""},
    {"2^65 does not wrap to a small length",
     "HTTP/1.1 200 OK\r\nContent-Length: 36893488147419103232\r\n\r\nabcdefgh", AtEnd::Close, 200,
     "abcdefgh", ""},
    {"chunks are joined",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
     "5\r\nhello\r\nB\r\n, the world\r\n0\r\n\r\nAFTER",
     AtEnd::Timeout, 200, "hello, the world", ""},
    {"chunk extensions and blanks end the size",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
     "3;name=value\r\nabc\r\n2 \r\nde\r\n0\r\n\r\n",
     AtEnd::Timeout, 200, "abcde", ""},
    {"chunked wins over content length",
     "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n"
     "4\r\nwxyz\r\n0\r\n\r\n",
     AtEnd::Timeout, 200, "wxyz", ""},
    {"a coding other than chunked wins over content length",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\nContent-Length: 2\r\n\r\nabcdef", AtEnd::Close,
     200, "abcdef", ""},
    {"chunked before a final coding reads until close",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked, deflate\r\n\r\n5\r\nhello\r\n0\r\n\r\n",
     AtEnd::Close, 200, "5\r\nhello\r\n0\r\n\r\n", ""},
    {"a later header's coding comes last",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: identity\r\n\r\n"
     "2\r\nab\r\n0\r\n\r\n",
     AtEnd::Close, 200, "2\r\nab\r\n0\r\n\r\n", ""},
    {"the final coding is found across headers, blanks and empty elements",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nTransfer-Encoding: gzip \t,\tCHUNKED , ,\r\n"
     "\r\n2\r\nab\r\n0\r\n\r\n",
     AtEnd::Timeout, 200, "ab", ""},
    {"a size that is no hex number ends the body",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nab\r\nzz\r\n\r\nlater",
     AtEnd::Timeout, 200, "ab", ""},
    {"close inside chunk data", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n9\r\nabc",
     AtEnd::Close, 200, "abc", kClosed},
    {"close before the last line of a chunked body",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1\r\nz\r\n0\r\n", AtEnd::Close, 200, "z",
     kClosed},
    {"a huge chunk size is not allocated up front",
     "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFFFFFFFFFFFFFF\r\nabc",
     AtEnd::Close, 200, "abc", kClosed},
    {"timeout in a body keeps the leading part", "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nabc",
     AtEnd::Timeout, 200, "abc", kTimedOut},
    {"interim replies are skipped",
     "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: y\r\n\r\n"
     "HTTP/1.1 103 Early Hints\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 1\r\n\r\n!",
     AtEnd::Timeout, 201, "!", ""},
    {"empty lines before a status line are skipped",
     "HTTP/1.1 100 Continue\r\n\r\n\r\n\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:ok",
     AtEnd::Timeout, 200, "0:ok", ""},
    {"a reply may begin with a line break", "\r\nHTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok",
     AtEnd::Timeout, 200, "ok", ""},
    {"close after line breaks only", "\r\n\n\r\n", AtEnd::Close, std::nullopt, "", kClosed},
    {"101 is a final reply", "HTTP/1.1 101 Switching Protocols\r\nContent-Length: 0\r\n\r\n",
     AtEnd::Timeout, 101, "", ""},
    {"close before any status line", "", AtEnd::Close, std::nullopt, "", kClosed},
    {"close after an interim reply", "HTTP/1.1 100 Continue\r\n\r\n", AtEnd::Close, std::nullopt,
     "", kClosed},
    {"close inside the header block ends it", "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nX-Half",
     AtEnd::Close, 200, "", "", true},
    {"close inside the status line", "HTTP/1.1 200 O", AtEnd::Close, 200, "", "", true},
    {"timeout before the status line", "", AtEnd::Timeout, std::nullopt, "", kTimedOut},
    {"timeout inside the header block", "HTTP/1.1 200 OK\r\nX: 1\r\n", AtEnd::Timeout, std::nullopt,
     "", kTimedOut},
};

// Pieces of 1 part each CR from its LF and each size from its line end, so state has to survive
// between reads. The single large read brings body bytes in together with the head, and these must
// not get lost.
TEST(ReplyReaderTest, FramesRepliesInEverySplit) {
    for (const ReplyCase& c : kFramingCases) {
        for (const std::size_t piece : kSplits) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome outcome = ReadReply(c.bytes, piece, c.atEnd);
            EXPECT_EQ(outcome.failure, c.failure);
            // A row with a failure and no status leaves the status unchecked. A row with a failure
            // in the body names its status, and there it is compared.
            if (c.failure.empty() || c.status) {
                EXPECT_EQ(outcome.status, c.status);
            }
            EXPECT_EQ(outcome.body, c.body);
            EXPECT_EQ(outcome.closedInHead, c.closedInHead);
        }
    }
}

// A reset (or timeout) at any read makes the reply fail with it, keeping
// the part of the body read before; a failure after the reader's last read
// changes nothing. Every read of every framing row fails once.
// A failure the reader met ends the reply with it and keeps only a leading
// part of the body; one it never met leaves the outcome as it was.
void ExpectCutShortOrWhole(const Outcome& failed, const Outcome& whole, bool met,
                           const Text& failure) {
    // The full comparison includes the read counters, so a failure that was not met must not even
    // change how the source was read.
    if (!met) {
        EXPECT_EQ(failed, whole);
        return;
    }
    EXPECT_EQ(failed.failure, failure);
    // Only a prefix is asked for, since the amount kept depends on where the failure struck; an
    // empty body passes too.
    EXPECT_TRUE(whole.body.starts_with(failed.body)) << failed.body;
}

// An undisturbed run first counts the reads of the row. The row is then repeated with a reset at
// read 1, 2 and so on, each time with a fresh source and reader.
TEST(ReplyReaderTest, AFailureAtEveryReadEndsTheReplyWithIt) {
    const Failure reset = Failure::Socket(10054);
    for (const ReplyCase& c : kFramingCases) {
        for (const std::size_t piece : kSplits) {
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
            const Outcome whole = ReadReply(c.bytes, piece, c.atEnd);
            // Goes one read beyond the last: with 3 reads in the whole run, failures at 1 to 3 are
            // met and the one at 4 is not, which covers the unchanged outcome.
            for (std::size_t read = 1; read <= whole.reads + 1; ++read) {
                SCOPED_TRACE("failing at read " + std::to_string(read));
                const Outcome failed = ReadReply(c.bytes, piece, c.atEnd, {}, {{{}, read, reset}});
                ExpectCutShortOrWhole(failed, whole, read <= whole.reads, reset.Message());
                // The failing read counts as a read, and none may follow it: failing at 2 of 3
                // gives 2, failing at 4 of 3 gives 3.
                EXPECT_EQ(failed.reads, std::min(read, whole.reads));
            }
        }
    }
}

// Byte by byte, the reader asks for exactly the bytes it needs: a failure at
// any of them ends the reply, one past them changes nothing.
TEST(ReplyReaderTest, AFailureAtEveryByteTheReplyNeedsEndsIt) {
    for (const ReplyCase& c : kFramingCases) {
        SCOPED_TRACE(c.name);
        // Pieces of 1 are essential here. A larger piece could carry bytes the reply does not
        // need, and bytesRead would no longer mark where the reply ends.
        const Outcome whole = ReadReply(c.bytes, 1, c.atEnd);
        for (std::size_t byte = 0; byte < c.bytes.size(); ++byte) {
            SCOPED_TRACE("failing at byte " + std::to_string(byte));
            const Outcome failed = ReadReply(c.bytes, 1, c.atEnd, {},
                                             {{byte, {}, Failure(ExchangeFailure::ReadTimeout)}});
            // Offsets start at 0, so with 43 bytes read the failure at offset 42 is met and the
            // one at 43 is not.
            ExpectCutShortOrWhole(failed, whole, byte < whole.bytesRead, kTimedOut);
            // A failure at offset n lets the n bytes before it through, so n is also the count
            // expected when it is met.
            EXPECT_EQ(failed.bytesRead, std::min(byte, whole.bytesRead));
        }
    }
}

// The reset stands where a close would otherwise come. A close would complete the last two replies
// without a failure, but a reset must be reported for all three framings, with the bytes before it
// kept. The chunk size "10" means 16 bytes, the content length 10 means ten; both are cut after 3.
TEST(ReplyReaderTest, AResetAfterTheLastByteKeepsWhatCame) {
    const Failure reset = Failure::Socket(10054);
    const std::pair<Text, Text> cases[] = {
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\nabc", "abc"},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", "abc"},
        {"HTTP/1.1 200 OK\r\n\r\nuntil the reset", "until the reset"},
    };
    for (const auto& [bytes, body] : cases) {
        for (const std::size_t piece : kSplits) {
            SCOPED_TRACE(bytes + ", pieces of " + std::to_string(piece));
            const Outcome outcome =
                ReadReply(bytes, piece, AtEnd::Close, {}, {{bytes.size(), {}, reset}});
            EXPECT_EQ(outcome.failure, reset.Message());
            EXPECT_EQ(outcome.body, body);
        }
    }
}

// The number must start right after the first blank, so a second blank or a sign gives no code.
// "2OO" is written with letters, and 99999999999 does not fit an int; neither may yield a partial
// or wrapped value.
TEST(ReplyReaderTest, StatusCodeIsTheDecimalAfterTheFirstBlank) {
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"HTTP/1.1 200 OK", 200},
        {"HTTP/1.1 404 Not Found", 404},
        {"HTTP/1.0 204", 204},
        {"HTTP/1.1 2OO OK", std::nullopt},
        {"HTTP/1.1  200 OK", std::nullopt},
        {"HTTP/1.1 -200 OK", std::nullopt},
        {"HTTP/1.1 99999999999 Huge", std::nullopt},
        {"garbage", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [line, code] : cases) {
        EXPECT_EQ(StatusCode(line), code) << line;
    }
}

// Continuation lines are trimmed and joined with one blank each, which turns " one ", "two" and
// "three" into "one two three". Repeated names stay separate fields in their order, and names are
// matched without regard to case.
TEST(ReplyReaderTest, HeaderValuesAreTrimmedAndFoldedLinesJoined) {
    for (const std::size_t piece : kSplits) {
        MemoryByteSource source("HTTP/1.1 200 OK\r\nX-Folded:  one \r\n   two\r\n\tthree\r\n"
                                "Set-Cookie: a=1\r\nset-cookie: b=2\r\nno colon here\r\n"
                                "Location:   \r\n\r\n",
                                piece, AtEnd::Timeout);
        ReplyReader reader(source);
        const ReplyHead head = reader.ReadHead(kTimeout);
        EXPECT_EQ(head.Value("x-folded"), "one two three");
        EXPECT_EQ(head.Values("SET-COOKIE"), (std::vector<Text>{"a=1", "b=2"}));
        // Has is what tells a header with an empty value from one that is absent.
        EXPECT_TRUE(head.Has("Location"));
        EXPECT_EQ(head.Value("Location"), "");
        // X-Folded, the two cookies and Location; the line without a colon is dropped and does not
        // spoil the head.
        EXPECT_EQ(head.fields.size(), 4u);
        EXPECT_FALSE(head.closedInHead);
    }
}

// The callback sees the 100 reply's cookie although that head is skipped, while the returned head
// is the final one only. The order of the calls is the order of arrival.
TEST(ReplyReaderTest, EveryHeadReachesTheCallbackInterimOnesIncluded) {
    MemoryByteSource source("HTTP/1.1 100 Continue\r\nSet-Cookie: early=1\r\n\r\n"
                            "HTTP/1.1 404 Not Found\r\nSet-Cookie: late=2\r\n\r\n",
                            3, AtEnd::Timeout);
    ReplyReader reader(source);
    std::vector<Text> cookies;
    const ReplyHead head = reader.ReadFinalHead(
        kTimeout, [&](const ReplyHead& each) { cookies.push_back(each.Value("Set-Cookie")); });
    EXPECT_EQ(head.statusLine, "HTTP/1.1 404 Not Found");
    EXPECT_EQ(cookies, (std::vector<Text>{"early=1", "late=2"}));
}

// A line may hold 16384 bytes, its line end not counted. In pieces of 1 the CR arrives as byte
// 16385 before its LF is seen, and the line must still pass.
TEST(ReplyReaderTest, LineLengthLimitIsExactWithBothLineEnds) {
    const Text kLineTooLong = "Max line length exceeded.";
    for (const char* lineEnd : {"\r\n", "\n"}) {
        for (const std::size_t length : {std::size_t{16384}, std::size_t{16385}}) {
            for (const std::size_t piece : {std::size_t{1}, std::size_t{4096}, kSplits[3]}) {
                SCOPED_TRACE(std::to_string(length) + " bytes, pieces of " + std::to_string(piece) +
                             (lineEnd[0] == '\r' ? ", CR LF" : ", LF"));
                // "X: " takes 3 bytes, so the header line is exactly `length` bytes long.
                const Text header = "X: " + Text(length - 3, 'v');
                const Outcome outcome = ReadReply(
                    Text("HTTP/1.1 200 OK") + lineEnd + header + lineEnd + lineEnd + "body", piece);
                EXPECT_EQ(outcome.failure, length > 16384 ? kLineTooLong : "");
            }
        }
    }
    // The status line and a chunk-size line count as well.
    EXPECT_EQ(ReadReply("HTTP/1.1 200 " + Text(16384, 'x') + "\r\n\r\n", 1).failure, kLineTooLong);
    // The digit and 16384 blanks make 16385 bytes, one too many. A short line of this form would
    // be a valid size, since blanks end the number.
    EXPECT_EQ(ReadReply("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1" +
                            Text(16384, ' ') + "\r\nx\r\n0\r\n\r\n",
                        5)
                  .failure,
              kLineTooLong);
    // A line that never ends fails once the limit is passed, not at the close.
    EXPECT_EQ(ReadReply("HTTP/1.1 200 OK\r\nX: " + Text(20000, 'v'), 64, AtEnd::Timeout).failure,
              kLineTooLong);
}

// The bound on the head is bracketed here, not pinned. Each filler line is 1012 bytes long: 290 of
// them, 293480 bytes, pass and 320 of them, 323840 bytes, fail, though no single line comes near
// the line limit.
TEST(ReplyReaderTest, HeaderBlockAndInterimRepliesAreBounded) {
    const Text line = "X-Filler: " + Text(1000, 'f') + "\r\n";
    Text small = "HTTP/1.1 200 OK\r\n";
    Text large = small;
    for (int i = 0; i < 290; ++i) {
        small += line;
    }
    for (int i = 0; i < 320; ++i) {
        large += line;
    }
    EXPECT_EQ(ReadReply(small + "\r\nok", 4096).failure, "");
    EXPECT_EQ(ReadReply(large + "\r\nok", 4096).failure,
              FailureText(ExchangeFailure::ReplyHeadTooLarge));
    // Line breaks before the status line count toward the same bound.
    const Text ok = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(ReadReply(Text(1000, '\n') + ok, 4096).body, "ok");
    Text crLfFlood;
    // Gives 163840 pairs, or 327680 bytes. Counting each pair as one would stay below the size
    // that passes above, so both bytes have to count.
    for (int i = 0; i < 160 * 1024; ++i) {
        crLfFlood += "\r\n";
    }
    for (const Text& flood : {crLfFlood, Text(310 * 1024, '\n')}) {
        EXPECT_EQ(ReadReply(flood + ok, 4096, AtEnd::Timeout).failure,
                  FailureText(ExchangeFailure::ReplyHeadTooLarge));
    }

    Text interim;
    // Exactly 100 interim replies are accepted; the 102 added below is number 101 and fails even
    // though a final reply follows it.
    for (int i = 0; i < 100; ++i) {
        interim += "HTTP/1.1 100 Continue\r\n\r\n";
    }
    const Text final = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";
    EXPECT_EQ(ReadReply(interim + final, 64).body, "ok");
    EXPECT_EQ(ReadReply(interim + "HTTP/1.1 102 Processing\r\n\r\n" + final, 64).failure,
              FailureText(ExchangeFailure::TooManyInterimReplies));
}

// Only the first 1048576 bytes are stored, but the 4 bytes of "tail" must still be taken from the
// source, both with a counted length and when reading until the close.
TEST(ReplyReaderTest, KeepsTheFirstMebibyteButReadsTheWholeBody) {
    const std::size_t kMiB = 1024 * 1024;
    const Text body = Text(kMiB, 'a') + "tail";
    for (const Text& head :
         {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n",
          Text("HTTP/1.1 200 OK\r\n\r\n")}) {
        MemoryByteSource source(head + body + "\r\n", 65536, AtEnd::Close);
        ReplyReader reader(source);
        Text kept;
        reader.ReadBody(reader.ReadHead(kTimeout), kTimeout, &kept);
        EXPECT_EQ(kept.size(), kMiB);
        // Holds for the counted body too, although a CR LF follows it: after 16 full pieces 50
        // bytes remain, 48 of the body and the CR LF, and they come in one piece.
        EXPECT_EQ(source.Unread(), 0u);
    }
}

// A null target discards the body but does not skip the reading. The fourth byte never comes, so
// the read times out and throws; a close at that point would have ended the body quietly.
TEST(ReplyReaderTest, DiscardedBodyIsReadWithTheGivenTimeout) {
    MemoryByteSource source("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\nabc", 1,
                            AtEnd::Timeout);
    ReplyReader reader(source);
    const ReplyHead head = reader.ReadHead(kTimeout);
    EXPECT_EQ(source.LastTimeout(), kTimeout);
    EXPECT_THROW(reader.ReadBody(head, milliseconds(2000), nullptr), Failure);
    EXPECT_EQ(source.LastTimeout(), milliseconds(2000));
}

// CountedLength takes decimal digits with blanks around them and clamps a value that is too large
// to the maximum instead of wrapping. ChunkSize reads hexadecimal from the first character, "1a"
// being 16 + 10, and stops at a blank, a tab or a semicolon; without a leading digit there is no
// size.
TEST(ReplyReaderTest, LengthAndChunkSizeParsing) {
    EXPECT_EQ(CountedLength(" 12 "), 12u);
    EXPECT_EQ(CountedLength("0"), 0u);
    EXPECT_EQ(CountedLength("36893488147419103232"), std::numeric_limits<std::size_t>::max());
    for (const char* value : {"", "-6", "+4", "4 4", "crap", "0x10", "1e3"}) {
        EXPECT_EQ(CountedLength(value), std::nullopt) << value;
    }
    EXPECT_EQ(ChunkSize("1a"), 26u);
    EXPECT_EQ(ChunkSize("FF;ext"), 255u);
    EXPECT_EQ(ChunkSize("10\tx"), 16u);
    EXPECT_EQ(ChunkSize("0"), 0u);
    for (const char* line : {"", " 5", "g", "-1", ";5"}) {
        EXPECT_EQ(ChunkSize(line), std::nullopt) << line;
    }
}

} // namespace
} // namespace httpsms
