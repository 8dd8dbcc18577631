#pragma once
// --report FILE: a row for every recipient line as soon as its outcome is
// known, in CSV (UTF-8 with a byte order mark, CR LF: Excel opens it with
// its Chinese intact) or in JSON lines for scripts. It names numbers,
// replies and failures, never a password.

#include "cli/RecipientSource.h"
#include "cli/RetryFile.h"
#include "sending/Failure.h"
#include "sending/Text.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>

namespace httpsms::cli {

enum class ReportFormat { Csv, JsonLines };

// Throws UsageError for a name other than "csv" or "jsonl".
ReportFormat ReportFormatNamed(const std::string& name);

enum class ReportOutcome {
    Sent,    // a reply the gateway took (or, without --sent-code, any reply)
    Refused, // a reply code not among --sent-code
    Unsure,  // the request went out whole and no reply showed what came of it
    NotSent, // a failure before the gateway could have it, or a line not reached
    Skipped, // --skip-duplicates: the number had been sent to already
};

const char* OutcomeName(ReportOutcome outcome);
// "exchange", "socket", "tls", "status line", "file", "input".
const char* FailureKindName(FailureKind kind);

// One row; texts in code page 950 as the run has them.
struct ReportRow {
    RecipientSource source;
    Text number;
    ReportOutcome outcome = ReportOutcome::Sent;
    Text replyCode;
    Text resultText;
    std::optional<Text> failure;
    std::optional<FailureKind> failureKind;
    std::size_t parts = 0;
    std::string time; // IsoLocalTime
};

// "2027-01-03T20:15:04+08:00": local time with its offset from UTC.
std::string FormatIsoTime(const std::tm& local, long offsetSeconds);
std::string IsoLocalTime(std::time_t when);

// The byte order mark and the header row, CR LF ended.
std::string CsvHead();
// A row of the format, line end included, in UTF-8.
std::string FormatReportRow(const ReportRow& row, ReportFormat format);

class RecipientReport {
  public:
    // Opens FILE without emptying it, as a retry file is opened, so that the
    // refusal of a report over another of the run's files loses nothing.
    // Throws RetryFileError.
    RecipientReport(const std::string& name, ReportFormat format);

    const RetryFile& File() const { return m_file; }

    // Empties the file and writes the CSV head; false, said on `err`, when
    // that failed.
    bool Start(std::FILE* err);
    // Written at once, with one write, so that a run cut short keeps every
    // row before; nothing before Start. A row that fails is said on `err`
    // once; the run goes on.
    void Add(const ReportRow& row, std::FILE* err);
    bool Written() const { return m_written; }

  private:
    RetryFile m_file;
    ReportFormat m_format;
    bool m_written = false; // started, and every row since written
};

} // namespace httpsms::cli
