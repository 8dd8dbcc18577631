#include "cli/PreSendCheck.h"

#include "cli/SmsParts.h"
#include "cli/UsageError.h"
#include "sending/CodePage.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <unistd.h>

namespace httpsms::cli {
namespace {

constexpr long long kPauseSeconds = 3;

std::string Plural(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

void ReportRecipients(const CommandInputs& inputs, const TextEncoding& output, std::FILE* out,
                      std::size_t& toSend) {
    const std::vector<Text> lines = SplitLines(inputs.recipients);
    std::map<Text, std::vector<std::size_t>> seen;
    std::vector<Text> order;
    std::size_t blank = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Text trimmed(TrimLowBytes(lines[i]));
        if (trimmed.empty()) {
            ++blank;
            continue;
        }
        auto& where = seen[trimmed];
        if (where.empty()) {
            order.push_back(trimmed);
        }
        where.push_back(i);
        if (!LooksLikeMobileNumber(trimmed)) {
            std::fprintf(out, "warning: %s: \"%s\" does not look like a mobile number\n",
                         inputs.places[i].c_str(), output.FromCodePage950(lines[i]).c_str());
        }
    }
    for (const Text& line : order) {
        const auto& where = seen[line];
        if (where.size() < 2) {
            continue;
        }
        std::string places;
        for (const std::size_t index : where) {
            places += (places.empty() ? "" : ", ") + inputs.places[index];
        }
        std::fprintf(out, "warning: %s is %zu times in the list: %s\n",
                     output.FromCodePage950(line).c_str(), where.size(), places.c_str());
    }
    toSend = lines.size() - blank;
    std::fprintf(out, "recipients: %s, %s to send, %s skipped\n",
                 Plural(lines.size(), "line", "lines").c_str(), std::to_string(toSend).c_str(),
                 Plural(blank, "blank line", "blank lines").c_str());
}

void ReportMessage(const Text& message, std::FILE* out) {
    const std::u16string text = DecodeCodePage950(message);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] >= 0xDC00 && text[i] <= 0xDFFF)) {
            ++characters;
        }
    }
    std::fprintf(out,
                 "message: %zu characters, %zu bytes in code page 950, %zu bytes in the request "
                 "body\n",
                 characters, message.size(), EncodedMessageSize(message));
    const SmsParts parts = CountSmsParts(text);
    std::fprintf(out, "SMS: %s (%s, %zu of %zu %s in one; %zu a part when split)\n",
                 Plural(parts.parts, "part", "parts").c_str(), parts.gsm7 ? "GSM 7-bit" : "UCS-2",
                 parts.units, parts.singleLimit, parts.gsm7 ? "septets" : "units",
                 parts.gsm7 ? std::size_t{153} : std::size_t{67});
}

void ReportFiles(const SendOptions& options, const TextEncoding& output, std::FILE* out) {
    const std::filesystem::path directory = std::filesystem::absolute(options.directory);
    ResultCodes codes;
    try {
        codes.LoadResultCodes(directory);
        std::fprintf(out, "result codes: %zu lines in %s\n", codes.LineCount(),
                     (directory / "ErrCode.txt").lexically_normal().c_str());
    } catch (const Failure& failure) {
        std::fprintf(out, "warning: %s; every result text will be empty\n",
                     output.FromCodePage950(failure.Message()).c_str());
    }
    const std::filesystem::path log = (directory / "SMSLog.txt").lexically_normal();
    const bool writable = ::access(log.c_str(), F_OK) == 0 ? ::access(log.c_str(), W_OK) == 0
                                                           : ::access(directory.c_str(), W_OK) == 0;
    if (!writable) {
        std::fprintf(out, "warning: %s cannot be written; the run would end with status 3\n",
                     log.c_str());
    }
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
        password = encoding.ToCodePage950(read.bytes, {read.placeName, false, true});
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

bool LooksLikeMobileNumber(std::string_view line) {
    line = TrimLowBytes(line);
    if (line.starts_with('+')) {
        line.remove_prefix(1);
    }
    return line.size() >= 8 && line.size() <= 15 &&
           std::all_of(line.begin(), line.end(), [](char byte) {
               return static_cast<unsigned char>(byte) >= '0' &&
                      static_cast<unsigned char>(byte) <= '9';
           });
}

std::string FormatDuration(long long seconds) {
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "%lld s", seconds);
    } else if (seconds < 3600) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", seconds / 3600, seconds % 3600 / 60);
    }
    return text;
}

int RunPreSendCheck(const SendOptions& options, CommandInputs inputs, const TextEncoding& encoding,
                    const TextEncoding& output, std::FILE* out, std::FILE* err) {
    std::size_t toSend = 0;
    ReportRecipients(inputs, output, out, toSend);
    ReportMessage(inputs.message, out);
    std::fprintf(out, "time: at least %s (%lld s a recipient)\n",
                 FormatDuration(static_cast<long long>(toSend) * kPauseSeconds).c_str(),
                 kPauseSeconds);
    ReportFiles(options, output, out);
    CheckPassword(GatewayPasswordSource(options), encoding, inputs.password, out, "password");
    CheckPassword(ProxyPasswordSource(options), encoding, inputs.proxyPassword, out,
                  "proxy password");
    FixedFields fields = FieldsOf(inputs);
    try {
        CheckCompleteness(fields);
    } catch (const Failure& failure) {
        std::fprintf(err, "httpsms-send: a send would be refused: %s\n",
                     output.FromCodePage950(failure.Message()).c_str());
        return 2;
    }
    std::fprintf(out, "check: a send would start\n");
    return 0;
}

} // namespace httpsms::cli
