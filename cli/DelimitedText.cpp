#include "cli/DelimitedText.h"

#include <utility>

namespace httpsms::cli {
namespace {

class Splitter {
  public:
    Splitter(std::string_view text, char delimiter) : m_text(text), m_delimiter(delimiter) {}

    DelimitedSplit Split();

  private:
    bool AtEnd() const { return m_at >= m_text.size(); }
    bool AtLineBreak() const { return !AtEnd() && (m_text[m_at] == '\r' || m_text[m_at] == '\n'); }
    void SkipLineBreak();
    void CountLineBreaks(std::size_t from, std::size_t to);
    void ReadRecord();
    void ReadCell(Text& cell, std::size_t index);
    void ReadQuoted(Text& cell, std::size_t index);
    void ReadPlain(Text& cell);
    void NoteFault(DelimitedFault fault, std::size_t cell);

    std::string_view m_text;
    char m_delimiter;
    std::size_t m_at = 0;
    std::size_t m_line = 1;
    DelimitedSplit m_split;
};

DelimitedSplit Splitter::Split() {
    while (!AtEnd()) {
        ReadRecord();
    }
    return std::move(m_split);
}

void Splitter::SkipLineBreak() {
    m_at += m_text[m_at] == '\r' && m_at + 1 < m_text.size() && m_text[m_at + 1] == '\n' ? 2U : 1U;
    ++m_line;
}

// The line breaks inside a quoted cell, so that rows are numbered by the
// lines an editor shows.
void Splitter::CountLineBreaks(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
        if (m_text[i] == '\n' ||
            (m_text[i] == '\r' && (i + 1 >= m_text.size() || m_text[i + 1] != '\n'))) {
            ++m_line;
        }
    }
}

void Splitter::ReadRecord() {
    m_split.records.push_back({m_line, {}});
    std::vector<Text>& cells = m_split.records.back().cells;
    while (true) {
        cells.emplace_back();
        ReadCell(cells.back(), cells.size() - 1);
        if (AtEnd() || m_text[m_at] != m_delimiter) {
            break;
        }
        ++m_at;
    }
    if (AtLineBreak()) {
        SkipLineBreak();
        m_split.endRecord = m_split.records.size();
        m_split.endCell = 0;
        m_split.endLine = m_line;
    } else {
        m_split.endRecord = m_split.records.size() - 1;
        m_split.endCell = cells.size() - 1;
        m_split.endLine = m_split.records.back().line;
    }
}

void Splitter::ReadCell(Text& cell, std::size_t index) {
    if (AtEnd() || m_text[m_at] != '"') {
        ReadPlain(cell);
        return;
    }
    ReadQuoted(cell, index);
    if (!AtEnd() && !AtLineBreak() && m_text[m_at] != m_delimiter) {
        NoteFault(DelimitedFault::TextAfterClosingQuote, index);
        ReadPlain(cell);
    }
}

void Splitter::ReadQuoted(Text& cell, std::size_t index) {
    ++m_at;
    while (true) {
        const std::size_t quote = m_text.find('"', m_at);
        const std::size_t end = quote == std::string_view::npos ? m_text.size() : quote;
        cell.append(m_text.substr(m_at, end - m_at));
        CountLineBreaks(m_at, end);
        if (quote == std::string_view::npos) {
            m_at = end;
            NoteFault(DelimitedFault::UnclosedQuote, index);
            return;
        }
        m_at = quote + 1;
        if (AtEnd() || m_text[m_at] != '"') {
            return;
        }
        cell += '"';
        ++m_at;
    }
}

// A quote inside an unquoted cell is an ordinary character, as spreadsheets
// read it.
void Splitter::ReadPlain(Text& cell) {
    std::size_t end = m_at;
    while (end < m_text.size() && m_text[end] != m_delimiter && m_text[end] != '\r' &&
           m_text[end] != '\n') {
        ++end;
    }
    cell.append(m_text.substr(m_at, end - m_at));
    m_at = end;
}

void Splitter::NoteFault(DelimitedFault fault, std::size_t cell) {
    if (!m_split.fault) {
        m_split.fault = DelimitedFaultPlace{fault, m_split.records.size() - 1, cell};
    }
}

} // namespace

DelimitedSplit SplitDelimited(std::string_view text, char delimiter) {
    return Splitter(text, delimiter).Split();
}

} // namespace httpsms::cli
