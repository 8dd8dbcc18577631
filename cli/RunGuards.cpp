#include "cli/RunGuards.h"

#include "cli/ReportText.h"
#include "cli/SmsParts.h"
#include "cli/UsageError.h"
#include "sending/CodePage.h"
#include "sending/ResultCodes.h"

#include <algorithm>
#include <map>
#include <set>

namespace httpsms::cli {
namespace {

// A run of 100,000 texts must not print 100,000 lines.
constexpr std::size_t kMaxTextLines = 20;

std::string TotalLine(std::size_t recipients, std::size_t parts) {
    return Counted(recipients, "recipient", "recipients") + " x " +
           Counted(parts, "part", "parts") + " = " + std::to_string(recipients * parts) + " SMS";
}

} // namespace

std::string_view WithoutFinalLineBreak(std::string_view code) {
    if (code.ends_with('\n')) {
        code.remove_suffix(1);
    }
    if (code.ends_with('\r')) {
        code.remove_suffix(1);
    }
    return code;
}

Text DuplicateKey(std::string_view line) {
    return Text(TrimLowBytes(line));
}

bool ReplyCodeAmong(const std::vector<Text>& codes, std::string_view replyCode) {
    const std::string_view code = WithoutFinalLineBreak(replyCode);
    return std::any_of(codes.begin(), codes.end(),
                       [&](const Text& one) { return IsReplyCode(one, code); });
}

std::size_t MessageParts(const Text& message) {
    return CountSmsParts(DecodeCodePage950(message)).parts;
}

// Each line's own text (a table's rows may fill one each), its parts
// counted once a distinct text.
std::vector<RecipientParts> RecipientPartsOf(CommandFields& fields, bool onceANumber) {
    std::vector<RecipientParts> recipients;
    std::set<Text> seen;
    std::map<Text, RecipientParts> texts;
    const std::vector<Recipient>& lines = fields.Recipients();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const Text key = DuplicateKey(lines[i].line);
        if (key.empty() || (onceANumber && !seen.insert(key).second)) {
            continue;
        }
        const Text message = fields.MessageTextFor(i);
        auto known = texts.find(message);
        if (known == texts.end()) {
            known = texts.emplace(message, RecipientParts{"", texts.size(), MessageParts(message)})
                        .first;
        }
        recipients.push_back({lines[i].place, known->second.text, known->second.parts});
    }
    return recipients;
}

void PrintSmsTotal(const std::vector<RecipientParts>& recipients, std::FILE* out) {
    struct TextTotal {
        std::size_t recipients = 0;
        std::size_t parts = 0;
    };
    std::map<std::size_t, TextTotal> texts;
    std::size_t total = 0;
    const RecipientParts* largest = nullptr;
    for (const RecipientParts& recipient : recipients) {
        TextTotal& text = texts[recipient.text];
        ++text.recipients;
        text.parts = recipient.parts;
        total += recipient.parts;
        if (largest == nullptr || recipient.parts > largest->parts) {
            largest = &recipient;
        }
    }
    if (texts.size() <= 1) {
        const std::size_t parts = texts.empty() ? 0 : texts.begin()->second.parts;
        std::fprintf(out, "SMS total: %s\n", TotalLine(recipients.size(), parts).c_str());
        return;
    }
    std::fprintf(out, "SMS total: %zu SMS for %s, %zu texts\n", total,
                 Counted(recipients.size(), "recipient", "recipients").c_str(), texts.size());
    std::size_t shown = 0;
    for (const auto& [text, counted] : texts) {
        if (++shown > kMaxTextLines) {
            std::fprintf(out, "  and %zu texts more\n", texts.size() - kMaxTextLines);
            break;
        }
        std::fprintf(out, "  text %zu: %s\n", text + 1,
                     TotalLine(counted.recipients, counted.parts).c_str());
    }
    std::fprintf(out, "largest: %s, %s\n", largest->place.c_str(),
                 Counted(largest->parts, "part", "parts").c_str());
}

void RefuseOverMaxParts(std::size_t maxParts, const std::vector<RecipientParts>& recipients) {
    const auto over = std::find_if(recipients.begin(), recipients.end(),
                                   [&](const RecipientParts& r) { return r.parts > maxParts; });
    if (over != recipients.end()) {
        throw UsageError("recipient " + over->place + ": its text needs " +
                         Counted(over->parts, "SMS part", "SMS parts") +
                         ", more than --max-parts " + std::to_string(maxParts) + "; nothing sent");
    }
}

StopGuard::StopGuard(std::vector<Text> stopCodes, std::size_t stopAfter)
    : m_stopCodes(std::move(stopCodes)), m_stopAfter(stopAfter) {}

std::optional<std::string> StopGuard::After(const RecipientOutcome& outcome) {
    if (!outcome.failure) {
        m_inARow = 0;
        if (ReplyCodeAmong(m_stopCodes, outcome.replyCode)) {
            return "the reply code is " + std::string(WithoutFinalLineBreak(outcome.replyCode)) +
                   " (--stop-on)";
        }
        return std::nullopt;
    }
    if (MayHaveReachedGateway(outcome)) {
        m_inARow = 0;
        return std::nullopt;
    }
    if (m_stopAfter != 0 && ++m_inARow >= m_stopAfter) {
        return Counted(m_inARow, "exchange", "exchanges") +
               " in a row failed before the gateway could have the message (--stop-after)";
    }
    return std::nullopt;
}

DuplicateSkipper::DuplicateSkipper(FieldSource& fields, bool enabled,
                                   std::function<void(std::size_t)> skipped)
    : m_fields(fields), m_enabled(enabled), m_skipped(std::move(skipped)) {}

void DuplicateSkipper::Done(const RecipientOutcome& outcome, bool sentOrUnsure) {
    if (m_enabled && sentOrUnsure) {
        m_sent.insert(DuplicateKey(outcome.line));
    }
}

Text DuplicateSkipper::RecipientLine(std::size_t index) {
    Text line = m_fields.RecipientLine(index);
    if (!m_enabled || m_sent.empty() || !m_sent.contains(DuplicateKey(line))) {
        return line;
    }
    if (m_skippedLines.size() <= index) {
        m_skippedLines.resize(index + 1);
    }
    if (m_skippedLines[index] == 0) {
        m_skippedLines[index] = 1;
        m_skipped(index);
    }
    return Text();
}

} // namespace httpsms::cli
