#include "cli/RecipientReport.h"

#include "cli/UsageError.h"
#include "sending/CodePage.h"

#include <chrono>
#include <cstdlib>

namespace httpsms::cli {
namespace {

std::string Utf8Of(const Text& text) {
    return EncodeCharacterSetReplacing("UTF-8", DecodeCodePage950(text));
}

bool IsPlainNumber(std::string_view field) {
    if (field.starts_with('+') || field.starts_with('-')) {
        field.remove_prefix(1);
    }
    if (field.empty()) {
        return false;
    }
    for (const char byte : field) {
        const auto value = static_cast<unsigned char>(byte);
        if (value < '0' || value > '9') {
            return false;
        }
    }
    return true;
}

// A field that Excel would take for a formula (a peer's status line or
// reply code can start with "=") is kept as text by a leading quote; a
// number with its sign stays a number.
std::string CsvField(const std::string& field, bool guard = true) {
    std::string value = field;
    if (guard && !value.empty() &&
        std::string_view("=+-@\t\r").find(value[0]) != std::string::npos && !IsPlainNumber(value)) {
        value.insert(0, 1, '\'');
    }
    if (value.find_first_of(",\"\r\n") == std::string::npos) {
        return value;
    }
    std::string quoted = "\"";
    for (const char byte : value) {
        quoted += byte;
        if (byte == '"') {
            quoted += '"';
        }
    }
    return quoted + "\"";
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char byte : text) {
        const auto value = static_cast<unsigned char>(byte);
        if (value == '"' || value == '\\') {
            out += '\\';
            out += byte;
        } else if (value < 0x20 || value == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04X", value);
            out += escaped;
        } else {
            out += byte;
        }
    }
    return out + "\"";
}

struct Fields {
    std::string source, number, outcome, replyCode, result, failure, kind, parts, time;
};

Fields FieldsOf(const ReportRow& row) {
    return {DescribeSource(row.source),
            Utf8Of(row.number),
            OutcomeName(row.outcome),
            Utf8Of(row.replyCode),
            Utf8Of(row.resultText),
            row.failure ? Utf8Of(*row.failure) : std::string(),
            row.failureKind ? FailureKindName(*row.failureKind) : "",
            std::to_string(row.parts),
            row.time};
}

long long SecondsOf(const std::tm& time) {
    using namespace std::chrono;
    const sys_days day = year{time.tm_year + 1900} / (time.tm_mon + 1) / time.tm_mday;
    return day.time_since_epoch().count() * 86400LL + time.tm_hour * 3600LL + time.tm_min * 60LL +
           time.tm_sec;
}

} // namespace

std::string DescribeSource(const RecipientSource& source) {
    const std::string number = std::to_string(source.number);
    switch (source.kind) {
    case RecipientSource::Kind::Argument:
        return "argument " + number;
    case RecipientSource::Kind::ToFileLine:
        return "-t line " + number;
    case RecipientSource::Kind::TableRow:
        return "table row " + number;
    }
    return number;
}

ReportFormat ReportFormatNamed(const std::string& name) {
    if (name == "csv") {
        return ReportFormat::Csv;
    }
    if (name == "jsonl") {
        return ReportFormat::JsonLines;
    }
    throw UsageError("--report-format " + name + " is none of csv, jsonl");
}

const char* OutcomeName(ReportOutcome outcome) {
    switch (outcome) {
    case ReportOutcome::Sent:
        return "sent";
    case ReportOutcome::Refused:
        return "refused";
    case ReportOutcome::Unsure:
        return "unsure";
    case ReportOutcome::NotSent:
        return "not sent";
    case ReportOutcome::Skipped:
        return "skipped";
    }
    return "";
}

const char* FailureKindName(FailureKind kind) {
    switch (kind) {
    case FailureKind::Exchange:
        return "exchange";
    case FailureKind::Socket:
        return "socket";
    case FailureKind::Tls:
        return "tls";
    case FailureKind::StatusLine:
        return "status line";
    case FailureKind::File:
        return "file";
    case FailureKind::Input:
        return "input";
    }
    return "";
}

std::string FormatIsoTime(const std::tm& local, long offsetSeconds) {
    const long minutes = std::labs(offsetSeconds) / 60;
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d%c%02ld:%02ld",
                  local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, offsetSeconds < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return text;
}

// The offset is what separates the local reading of the clock from UTC's,
// which needs no platform's zone interface.
std::string IsoLocalTime(std::time_t when) {
    const std::tm local = *std::localtime(&when);
    const std::tm utc = *std::gmtime(&when);
    return FormatIsoTime(local, static_cast<long>(SecondsOf(local) - SecondsOf(utc)));
}

std::string CsvHead() {
    return "\xEF\xBB\xBFsource,number,outcome,reply code,result,failure,failure "
           "kind,parts,time\r\n";
}

std::string FormatReportRow(const ReportRow& row, ReportFormat format) {
    const Fields fields = FieldsOf(row);
    if (format == ReportFormat::Csv) {
        return CsvField(fields.source, false) + "," + CsvField(fields.number) + "," +
               fields.outcome + "," + CsvField(fields.replyCode) + "," + CsvField(fields.result) +
               "," + CsvField(fields.failure) + "," + fields.kind + "," + fields.parts + "," +
               fields.time + "\r\n";
    }
    return "{\"source\":" + JsonString(fields.source) + ",\"number\":" + JsonString(fields.number) +
           ",\"outcome\":" + JsonString(fields.outcome) +
           ",\"reply_code\":" + JsonString(fields.replyCode) +
           ",\"result\":" + JsonString(fields.result) +
           ",\"failure\":" + (row.failure ? JsonString(fields.failure) : "null") +
           ",\"failure_kind\":" + (row.failureKind ? JsonString(fields.kind) : "null") +
           ",\"parts\":" + fields.parts + ",\"time\":" + JsonString(fields.time) + "}\n";
}

RecipientReport::RecipientReport(const std::string& name, ReportFormat format)
    : m_file(name), m_format(format) {}

bool RecipientReport::Start(std::FILE* err) {
    m_written = m_file.Replace(m_format == ReportFormat::Csv ? CsvHead() : std::string(), err);
    return m_written;
}

void RecipientReport::Add(const ReportRow& row, std::FILE* err) {
    if (!m_written) {
        return;
    }
    m_written = m_file.Append(FormatReportRow(row, m_format), err);
}

} // namespace httpsms::cli
