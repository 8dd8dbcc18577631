#include "cli/PreSendCheck.h"

#include "cli/Arguments.h"
#include "cli/CommandInputs.h"
#include "cli/FileAccess.h"
#include "cli/ReportText.h"
#include "cli/RetryFile.h"
#include "cli/RunGuards.h"
#include "cli/SmsParts.h"
#include "cli/UsageError.h"
#include "sending/ActivityLog.h"
#include "sending/CodePage.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>

namespace httpsms::cli {
namespace {

// A list of a million lines must not give a million warnings, nor one line
// naming a million places.
constexpr std::size_t kMaxWarnings = 20;
// Limits the places named in one warning, as kMaxWarnings limits the warnings of one kind.
constexpr std::size_t kMaxPlaces = 10;

std::string PlacesOf(const std::vector<std::size_t>& where,
                     const std::vector<Recipient>& recipients) {
    std::string places;
    for (std::size_t i = 0; i < where.size() && i < kMaxPlaces; ++i) {
        places += (places.empty() ? "" : ", ") + recipients[where[i]].place;
    }
    if (where.size() > kMaxPlaces) {
        // One formatted piece: a literal " more" of its own is stored in an
        // instruction, where lintian reads the misspelling "mor".
        char more[48];
        std::snprintf(more, sizeof more, " and %zu more", where.size() - kMaxPlaces);
        places += more;
    }
    return places;
}

void ReportRecipients(const std::vector<Recipient>& lines, const TextEncoding& output,
                      std::FILE* out, std::size_t& toSend) {
    std::map<Text, std::vector<std::size_t>> seen;
    std::vector<Text> order;
    std::size_t blank = 0;
    std::size_t odd = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Text trimmed = DuplicateKey(lines[i].line);
        if (trimmed.empty()) {
            ++blank;
            continue;
        }
        auto& where = seen[trimmed];
        if (where.empty()) {
            order.push_back(trimmed);
        }
        where.push_back(i);
        if (!LooksLikeMobileNumber(trimmed) && ++odd <= kMaxWarnings) {
            std::fprintf(out, "warning: %s: \"%s\" does not look like a mobile number\n",
                         lines[i].place.c_str(), output.FromCodePage950(lines[i].line).c_str());
        }
    }
    if (odd > kMaxWarnings) {
        std::fprintf(out, "warning: %s more that do not look like a mobile number\n",
                     Counted(odd - kMaxWarnings, "line", "lines").c_str());
    }
    std::size_t repeated = 0;
    for (const Text& line : order) {
        const auto& where = seen[line];
        if (where.size() < 2 || ++repeated > kMaxWarnings) {
            continue;
        }
        std::fprintf(out, "warning: %s is %zu times in the list: %s\n",
                     output.FromCodePage950(line).c_str(), where.size(),
                     PlacesOf(where, lines).c_str());
    }
    if (repeated > kMaxWarnings) {
        std::fprintf(out, "warning: %s more in the list more than once\n",
                     Counted(repeated - kMaxWarnings, "recipient", "recipients").c_str());
    }
    toSend = lines.size() - blank;
    std::fprintf(out, "recipients: %s, %s to send, %s skipped\n",
                 Counted(lines.size(), "line", "lines").c_str(), std::to_string(toSend).c_str(),
                 Counted(blank, "blank line", "blank lines").c_str());
}

void ReportMessage(const Text& message, std::FILE* out) {
    const std::u16string text = DecodeCodePage950(message);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A character outside the basic plane takes two UTF-16 units. Skipping the low surrogate,
        // 0xDC00 to 0xDFFF, counts the pair once.
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) {
            ++characters;
        }
    }
    std::fprintf(out, "message: %s, %s in code page 950, %s in the request body\n",
                 Counted(characters, "character", "characters").c_str(),
                 Counted(message.size(), "byte", "bytes").c_str(),
                 Counted(EncodedMessageSize(message), "byte", "bytes").c_str());
    // Counted from the decoded text, not from the code page 950 bytes, whose number says nothing
    // about septets or UCS-2 units.
    const SmsParts parts = CountSmsParts(text);
    std::fprintf(out, "SMS: %s (%s, %zu of %zu %s in one; %zu a part when split)\n",
                 Counted(parts.parts, "part", "parts").c_str(), parts.gsm7 ? "GSM 7-bit" : "UCS-2",
                 parts.units, parts.singleLimit, parts.gsm7 ? "septets" : "units",
                 parts.gsm7 ? std::size_t{153} : std::size_t{67});
}

// Which column and encoding were taken, so that a wrong guess is seen
// before a send; with a text for each row, the longest is the one shown.
void ReportTable(const TableSummary& table, CommandFields& fields, const TextEncoding& output,
                 std::FILE* out) {
    std::fprintf(out, "table: %s, %s under the header; %s\n", table.source.c_str(),
                 Counted(table.rows, "row", "rows").c_str(),
                 DescribeTableEncoding(table.encoding).c_str());
    std::fprintf(out, "numbers: column %zu, %s%s\n", table.numberColumn + 1,
                 QuoteColumnName(table.header[table.numberColumn], output).c_str(),
                 table.numberColumn == 0 ? " (the first; --number-column names another)" : "");
    if (table.messageColumns.empty()) {
        ReportMessage(fields.MessageText(), out);
        return;
    }
    std::string columns;
    for (const std::size_t column : table.messageColumns) {
        columns += (columns.empty() ? "" : ", ") + QuoteColumnName(table.header[column], output);
    }
    std::fprintf(out, "message: a text for each row, filled from %s; the longest, %s:\n",
                 columns.c_str(), fields.Recipients()[table.longestLine].place.c_str());
    ReportMessage(fields.MessageTextFor(table.longestLine), out);
}

// An empty list of codes switches judging off altogether; otherwise the codes are joined with
// commas in the order of the options' container.
void ReportReplies(const SendOptions& options, std::FILE* out) {
    if (options.sentCodes.empty()) {
        std::fprintf(out, "replies: not judged, every reply counts as sent (--sent-code "
                          "names the codes that mean sent)\n");
        return;
    }
    std::string codes;
    for (const std::string& code : options.sentCodes) {
        codes += (codes.empty() ? "" : ", ") + code;
    }
    std::fprintf(out, "replies: sent when the reply code is %s; any other is a refusal\n",
                 codes.c_str());
}

// A save that would fail is found without writing: an existing log is
// opened as a save opens it (an empty save appends nothing), a missing one
// needs a folder it can be made in. True when every file can be written.
bool ReportFiles(const SendOptions& options, const TextEncoding& output, std::FILE* out,
                 std::FILE* err) {
    const std::filesystem::path directory = AbsolutePath(PathOfArgument(options.directory));
    ResultCodes codes;
    try {
        codes.LoadResultCodes(directory);
        std::fprintf(out, "result codes: %zu lines in %s\n", codes.LineCount(),
                     ShownPath((directory / "ErrCode.txt").lexically_normal()).c_str());
    } catch (const Failure& failure) {
        std::fprintf(out, "warning: %s; every result text will be empty\n",
                     output.FromCodePage950(failure.Message()).c_str());
    }
    bool writable = true;
    const std::filesystem::path log = (directory / "SMSLog.txt").lexically_normal();
    std::error_code missing;
    try {
        if (std::filesystem::exists(log, missing)) {
            ActivityLog().Save(directory);
        } else if (!MayWrite(log, directory)) {
            throw Failure::File("Cannot create file SMSLog.txt");
        }
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: %s\n", output.FromCodePage950(failure.Message()).c_str());
        writable = false;
    }
    for (const auto& name : {options.failedTo, options.unsureTo, options.report}) {
        if (const auto problem = name ? RetryFileProblem(*name) : std::nullopt) {
            std::fprintf(err, "httpsms-send: %s\n", problem->c_str());
            writable = false;
        }
    }
    return writable;
}

// The password as far as it can be known without asking the terminal; a
// stand-in when it would be asked, since the answer cannot be empty-checked
// beforehand.
void CheckPassword(const std::optional<PasswordSource>& source, const TextEncoding& encoding,
                   Text& password, std::FILE* out, const char* what) {
    if (!source) {
        return;
    }
    if (!WouldAskTerminal(*source)) {
        const ReadPassword read = TakePassword(*source);
        password = PasswordToCodePage950(read, encoding);
        return;
    }
    if (!TerminalAvailable()) {
        throw UsageError(std::string("no ") + what + ": set " + source->environmentName +
                         ", give a password file, or run on a terminal to be asked");
    }
    std::fprintf(out, "%s: asked on the terminal when sending\n", what);
    password.assign(1, '?');
}

} // namespace

// Takes an optional single plus and then 8 to 15 ASCII digits, after trimming. "+12345678" passes
// with 8 digits left; "1234-5678" fails on the hyphen. The length test also rejects an empty line,
// for which all_of alone would be true.
bool LooksLikeMobileNumber(std::string_view line) {
    line = TrimLowBytes(line);
    if (line.starts_with('+')) {
        line.remove_prefix(1);
    }
    return line.size() >= 8 && line.size() <= 15 &&
           std::all_of(line.begin(), line.end(), [](char byte) {
               // Compared by value rather than with isdigit, so the locale has no say and bytes
               // above 0x7F are plainly not digits.
               return static_cast<unsigned char>(byte) >= '0' &&
                      static_cast<unsigned char>(byte) <= '9';
           });
}

// An unreadable file or a missing source throws UsageError out of here, and the proxy password is
// then not looked at if the gateway's failed.
void TakePasswordsForCheck(const SendOptions& options, const TextEncoding& encoding,
                           FieldValues& values, std::FILE* out) {
    CheckPassword(GatewayPasswordSource(options), encoding, values.password, out, "password");
    CheckPassword(ProxyPasswordSource(options), encoding, values.proxyPassword, out,
                  "proxy password");
}

int RunPreSendCheck(const SendOptions& options, CommandFields& fields,
                    const std::optional<TableSummary>& table, const TextEncoding& output,
                    std::chrono::milliseconds pause, std::FILE* out, std::FILE* err) {
    std::size_t toSend = 0;
    ReportRecipients(fields.Recipients(), output, out, toSend);
    if (table) {
        ReportTable(*table, fields, output, out);
    } else {
        ReportMessage(fields.MessageText(), out);
    }
    PrintSmsTotal(RecipientPartsOf(fields, options.skipDuplicates), out);
    std::fprintf(out, "time: at least %s (%s a recipient)\n",
                 FormatDuration(pause * static_cast<long long>(toSend)).c_str(),
                 FormatDuration(pause).c_str());
    ReportReplies(options, out);
    const bool writable = ReportFiles(options, output, out, err);
    try {
        CheckCompleteness(fields);
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: a send would be refused: %s%s\n",
                     output.FromCodePage950(failure.Message()).c_str(),
                     EmptyFieldsNote(fields).c_str());
        return 2;
    }
    if (!writable) {
        std::fprintf(out, "check: a send would stop before the first recipient: a file it "
                          "must write cannot be written\n");
        return 3;
    }
    std::fprintf(out, "check: a send would start\n");
    return 0;
}

} // namespace httpsms::cli
