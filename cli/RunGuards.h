#pragma once
// Guards against costly mistakes: the total of SMS a run sends, a ceiling on
// the parts of one text, a stop on a reply code or on failures in a row, and
// a number sent to only once a run.

#include "cli/CommandFields.h"
#include "sending/FieldSource.h"
#include "sending/SendRun.h"
#include "sending/Text.h"

#include <cstdio>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace httpsms::cli {

// What makes two recipient lines one number, for the check's warning and
// for --skip-duplicates alike.
Text DuplicateKey(std::string_view line);

// A reply without a ":" is its own code, line end and all; a gateway that
// answers "0" CR LF means "0". The table's lookup keeps the line end.
std::string_view WithoutFinalLineBreak(std::string_view code);

// Whether a reply's code is among `codes`, as ErrCode.txt matches it:
// letter case ignored, a final line break left out.
bool ReplyCodeAmong(const std::vector<Text>& codes, std::string_view replyCode);

// The SMS parts a message in code page 950 takes.
std::size_t MessageParts(const Text& message);

// A recipient line to send and what its text costs: `text` tells texts
// apart (equal for one text), `place` names the line as the check does.
struct RecipientParts {
    std::string place;
    std::size_t text = 0;
    std::size_t parts = 0;
};

// The non-blank lines of `fields`, each with its text's parts; with
// `onceANumber` (--skip-duplicates) only the first line of each number.
std::vector<RecipientParts> RecipientPartsOf(CommandFields& fields, bool onceANumber = false);

// "SMS total: 3 recipients x 2 parts = 6 SMS"; for several texts the total,
// a line a text (at most 20) and the largest row.
void PrintSmsTotal(const std::vector<RecipientParts>& recipients, std::FILE* out);

// Throws UsageError naming the first recipient whose text needs more than
// `maxParts` parts.
void RefuseOverMaxParts(std::size_t maxParts, const std::vector<RecipientParts>& recipients);

// --stop-on and --stop-after over the outcomes as they come.
class StopGuard {
  public:
    // Codes in code page 950, trimmed; a stopAfter of 0 never stops.
    StopGuard(std::vector<Text> stopCodes, std::size_t stopAfter);

    // Why the run is to end after this recipient, or nothing. A reply's
    // code is matched as ErrCode.txt matches it (letter case ignored); the
    // failures counted are those after which the gateway cannot have the
    // message, and any reply or unsure outcome breaks the row.
    std::optional<std::string> After(const RecipientOutcome& outcome);

  private:
    std::vector<Text> m_stopCodes;
    std::size_t m_stopAfter;
    std::size_t m_inARow = 0;
};

// The run's fields with --skip-duplicates: a line whose number was sent to
// earlier in this run (or may have reached the gateway) reads as blank, so
// the run passes it with no request, no log entry and no pause, and
// `skipped` is told its index once.
class DuplicateSkipper : public FieldSource {
  public:
    DuplicateSkipper(FieldSource& fields, bool enabled, std::function<void(std::size_t)> skipped);

    // After each recipient's outcome: whether its number now counts as sent.
    void Done(const RecipientOutcome& outcome, bool sentOrUnsure);

    Text UserName() override { return m_fields.UserName(); }
    Text Password() override { return m_fields.Password(); }
    Text RecipientsText() override { return m_fields.RecipientsText(); }
    std::size_t RecipientLineCount() override { return m_fields.RecipientLineCount(); }
    Text RecipientLine(std::size_t index) override;
    Text MessageText() override { return m_fields.MessageText(); }
    Text MessageTextFor(std::size_t index) override { return m_fields.MessageTextFor(index); }
    Text ProxyHost() override { return m_fields.ProxyHost(); }
    int ProxyPort() override { return m_fields.ProxyPort(); }
    Text ProxyUserName() override { return m_fields.ProxyUserName(); }
    Text ProxyPassword() override { return m_fields.ProxyPassword(); }

  private:
    FieldSource& m_fields;
    bool m_enabled;
    std::function<void(std::size_t)> m_skipped;
    std::set<Text> m_sent;
    std::vector<char> m_skippedLines; // 1 once told
};

} // namespace httpsms::cli
