// The recipient table and the message filled from it: the splitting rules of
// RFC 4180, the encodings a table comes in, the refusals of bad tables, and
// the placeholders of the message. Each a table of cases.

#include "cli/ByteOrderMark.h"
#include "cli/DelimitedText.h"
#include "cli/MessageTemplate.h"
#include "cli/RecipientTable.h"
#include "cli/UsageError.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {
namespace {

// 電話 (phone), 姓名 (name), 王小明, 台北, in UTF-8 and in code page 950.
const std::string kPhoneUtf8 = "\xE9\x9B\xBB\xE8\xA9\xB1";
const std::string kNameUtf8 = "\xE5\xA7\x93\xE5\x90\x8D";
const std::string kPersonUtf8 = "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E";
const std::string kCityUtf8 = "\xE5\x8F\xB0\xE5\x8C\x97";
const Text kPhone = "\xB9\x71\xB8\xDC";
const Text kName = "\xA9\x6D\xA6\x57";
const Text kPerson = "\xA4\xFD\xA4\x70\xA9\xFA";
const Text kCity = "\xA5\x78\xA5\x5F";

const TextEncoding& Output() {
    static const TextEncoding output("UTF-8");
    return output;
}

std::string Utf16Bytes(std::u16string_view text, bool bigEndian, bool withMark) {
    return EncodeUtf16((withMark ? u"\uFEFF" : u"") + std::u16string(text), bigEndian);
}

std::string Show(const std::vector<Text>& cells) {
    std::string shown;
    for (const Text& cell : cells) {
        shown += "[" + cell + "]";
    }
    return shown;
}

std::string Show(const std::vector<DelimitedRecord>& records) {
    std::string shown;
    for (const DelimitedRecord& record : records) {
        shown += std::to_string(record.line) + ":" + Show(record.cells) + " ";
    }
    return shown;
}

struct Row {
    std::size_t line;
    std::vector<Text> cells;
};

std::string Show(const std::vector<Row>& rows) {
    std::vector<DelimitedRecord> records;
    for (const Row& row : rows) {
        records.push_back({row.line, row.cells});
    }
    return Show(records);
}

std::string Show(const std::vector<TableRow>& rows) {
    std::vector<DelimitedRecord> records;
    for (const TableRow& row : rows) {
        records.push_back({row.line, row.cells});
    }
    return Show(records);
}

TEST(SplitDelimitedTest, EveryCaseOfRfc4180) {
    struct Case {
        const char* name;
        std::string text;
        char delimiter;
        std::vector<Row> records;
    };
    const std::vector<Case> cases = {
        {"CR LF row ends", "a,b\r\nc,d\r\n", ',', {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"LF row ends", "a,b\nc,d\n", ',', {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"a lone CR ends a row, as in recipient lines", "a\rb\r", ',', {{1, {"a"}}, {2, {"b"}}}},
        {"the last row without a line end", "a,b\r\nc,d", ',', {{1, {"a", "b"}}, {2, {"c", "d"}}}},
        {"empty cells", ",\r\n,,x", ',', {{1, {"", ""}}, {2, {"", "", "x"}}}},
        {"a delimiter at the end gives an empty cell", "a,\r\n", ',', {{1, {"a", ""}}}},
        {"a quoted cell holds the delimiter", "\"a,b\",c", ',', {{1, {"a,b", "c"}}}},
        {"a doubled quote is one quote", "\"say \"\"hi\"\"\",x", ',', {{1, {"say \"hi\"", "x"}}}},
        {"an empty quoted cell", "\"\",x", ',', {{1, {"", "x"}}}},
        {"a quoted cell of one quote", "\"\"\"\"", ',', {{1, {"\""}}}},
        {"a CR LF inside quotes is kept and counted as a line",
         "\"a\r\nb\",c\r\nd,e",
         ',',
         {{1, {"a\r\nb", "c"}}, {3, {"d", "e"}}}},
        {"LF and lone CR inside quotes", "\"a\nb\rc\"\nd", ',', {{1, {"a\nb\rc"}}, {4, {"d"}}}},
        {"a quote inside an unquoted cell is text", "a\"b,c\"", ',', {{1, {"a\"b", "c\""}}}},
        {"blanks around cells are kept", " a , \"b\"", ',', {{1, {" a ", " \"b\""}}}},
        {"a blank line is a row of one empty cell",
         "a\r\n\r\nb",
         ',',
         {{1, {"a"}}, {2, {""}}, {3, {"b"}}}},
        {"no text, no rows", "", ',', {}},
        {"a lone line break is one blank row", "\r\n", ',', {{1, {""}}}},
        {"tab-separated: a comma is text", "a,b\tc\r\n", '\t', {{1, {"a,b", "c"}}}},
        {"tab-separated: a quoted cell holds a tab", "\"a\tb\"\tc", '\t', {{1, {"a\tb", "c"}}}},
        {"double-byte characters stay whole",
         "\xA4\x40,\xA4\xA4",
         ',',
         {{1, {"\xA4\x40", "\xA4\xA4"}}}},
    };
    for (const Case& c : cases) {
        const DelimitedSplit split = SplitDelimited(c.text, c.delimiter);
        EXPECT_EQ(Show(split.records), Show(c.records)) << c.name;
        EXPECT_FALSE(split.fault) << c.name;
    }
}

// The records stay whole after a fault, so the first fault can be named by
// its row and column.
TEST(SplitDelimitedTest, FaultsNameTheirRecordAndCell) {
    struct Case {
        std::string text;
        DelimitedFault fault;
        std::size_t record;
        std::size_t cell;
        std::vector<Row> records;
    };
    const std::vector<Case> cases = {
        {"\"abc", DelimitedFault::UnclosedQuote, 0, 0, {{1, {"abc"}}}},
        {"a,b\r\nc,\"d\r\ne",
         DelimitedFault::UnclosedQuote,
         1,
         1,
         {{1, {"a", "b"}}, {2, {"c", "d\r\ne"}}}},
        {"\"a\"\"", DelimitedFault::UnclosedQuote, 0, 0, {{1, {"a\""}}}},
        {"x\r\n\"ab\"c,d\r\n\"e\"f",
         DelimitedFault::TextAfterClosingQuote,
         1,
         0,
         {{1, {"x"}}, {2, {"abc", "d"}}, {3, {"ef"}}}},
    };
    for (const Case& c : cases) {
        const DelimitedSplit split = SplitDelimited(c.text, ',');
        ASSERT_TRUE(split.fault) << c.text;
        EXPECT_EQ(split.fault->fault, c.fault) << c.text;
        EXPECT_EQ(split.fault->record, c.record) << c.text;
        EXPECT_EQ(split.fault->cell, c.cell) << c.text;
        EXPECT_EQ(Show(split.records), Show(c.records)) << c.text;
    }
}

// Where a byte that could not be read falls: the place an encoding fault
// is named by.
TEST(SplitDelimitedTest, EndIsWhereTheNextByteWouldGo) {
    struct Case {
        std::string text;
        std::size_t record;
        std::size_t cell;
        std::size_t line;
    };
    for (const Case& c :
         {Case{"", 0, 0, 1}, Case{"a,b", 0, 1, 1}, Case{"a,b,", 0, 2, 1}, Case{"a\r\n", 1, 0, 2},
          Case{"a\r\n\"x\r\ny", 1, 0, 2}, Case{"a\r\n\"x\r\ny\",", 1, 1, 2},
          Case{"a\r\n\"x\r\ny\"\r\n", 2, 0, 4}}) {
        const DelimitedSplit split = SplitDelimited(c.text, ',');
        EXPECT_EQ(split.endRecord, c.record) << c.text;
        EXPECT_EQ(split.endCell, c.cell) << c.text;
        EXPECT_EQ(split.endLine, c.line) << c.text;
    }
}

RecipientTable Read(std::string_view bytes, TableFormat format = TableFormat::Csv,
                    const std::optional<std::string>& named = std::nullopt) {
    TableSource source{"people.csv", format, std::nullopt};
    if (named) {
        source.named.emplace(*named);
    }
    return ReadRecipientTable(bytes, source, Output());
}

std::string RefusalOf(std::string_view bytes, const std::optional<std::string>& named) {
    try {
        Read(bytes, TableFormat::Csv, named);
    } catch (const UsageError& error) {
        return error.what();
    }
    return "(read without a refusal)";
}

TEST(RecipientTableTest, ShortRowsArePaddedBlankRowsKeptEachWithItsFirstLine) {
    const RecipientTable table =
        Read("number,name,,\r\n0912,x\r\n\r\n0913,\"a\r\nb\",c,d\r\n,,,\r\n0914");
    EXPECT_EQ(Show(table.header), "[number][name][][]");
    EXPECT_EQ(Show(table.rows), Show(std::vector<Row>{{2, {"0912", "x", "", ""}},
                                                      {3, {"", "", "", ""}},
                                                      {4, {"0913", "a\r\nb", "c", "d"}},
                                                      {6, {"", "", "", ""}},
                                                      {7, {"0914", "", "", ""}}}));
    std::vector<bool> blank;
    for (const TableRow& row : table.rows) {
        blank.push_back(row.IsBlank());
    }
    EXPECT_EQ(blank, (std::vector<bool>{false, true, false, true, false}));
    EXPECT_TRUE((TableRow{1, {" \t", ""}}.IsBlank()));
}

TEST(RecipientTableTest, TabSeparatedCellsKeepTheirCommas) {
    const RecipientTable table = Read("number\tname\r\n0912\tWang, Xiaoming\r\n", TableFormat::Tsv);
    EXPECT_EQ(Show(table.header), "[number][name]");
    EXPECT_EQ(Show(table.rows), Show(std::vector<Row>{{2, {"0912", "Wang, Xiaoming"}}}));
}

// One table in every form a spreadsheet or an editor saves it in: the same
// code page 950 cells, and the encoding taken said with its reason.
TEST(RecipientTableTest, EveryEncodingGivesTheSameCells) {
    const std::string utf8 = kPhoneUtf8 + "," + kNameUtf8 + "\r\n0912345678," + kPersonUtf8 +
                             "\r\n0923456789,\"" + kCityUtf8 + "\r\n" + kPersonUtf8 + "\"\r\n";
    const Text big5 = kPhone + "," + kName + "\r\n0912345678," + kPerson + "\r\n0923456789,\"" +
                      kCity + "\r\n" + kPerson + "\"\r\n";
    const std::u16string utf16 = u"\u96FB\u8A71,\u59D3\u540D\r\n0912345678,\u738B\u5C0F\u660E\r\n"
                                 u"0923456789,\"\u53F0\u5317\r\n\u738B\u5C0F\u660E\"\r\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> named;
        const char* encoding;
        TableEncodingReason reason;
    };
    using Reason = TableEncodingReason;
    const std::vector<Case> cases = {
        {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, {}, "UTF-8", Reason::ByteOrderMark},
        {"UTF-8 without a mark", utf8, {}, "UTF-8", Reason::ValidUtf8},
        {"code page 950 without a mark", big5, {}, "code page 950 (Big5)", Reason::NotUtf8},
        {"UTF-16LE with a mark",
         Utf16Bytes(utf16, false, true),
         {},
         "UTF-16LE",
         Reason::ByteOrderMark},
        {"UTF-16BE with a mark",
         Utf16Bytes(utf16, true, true),
         {},
         "UTF-16BE",
         Reason::ByteOrderMark},
        {"code page 950 named", big5, "big5", "big5", Reason::Named},
        {"UTF-8 named", utf8, "utf-8", "utf-8", Reason::Named},
        {"a UTF-8 mark over --encoding big5", "\xEF\xBB\xBF" + utf8, "big5", "UTF-8",
         Reason::ByteOrderMark},
        {"a UTF-16LE mark over --encoding utf-8", Utf16Bytes(utf16, false, true), "utf-8",
         "UTF-16LE", Reason::ByteOrderMark},
        {"a UTF-16BE mark over --encoding utf-16", Utf16Bytes(utf16, true, true), "utf-16",
         "UTF-16BE", Reason::ByteOrderMark},
    };
    for (const Case& c : cases) {
        const RecipientTable table = Read(c.bytes, TableFormat::Csv, c.named);
        EXPECT_EQ(Show(table.header), Show({kPhone, kName})) << c.name;
        EXPECT_EQ(Show(table.rows),
                  Show(std::vector<Row>{{2, {"0912345678", kPerson}},
                                        {3, {"0923456789", kCity + "\r\n" + kPerson}}}))
            << c.name;
        EXPECT_EQ(table.encoding.name, c.encoding) << c.name;
        EXPECT_EQ(table.encoding.reason, c.reason) << c.name;
    }
}

// A short Big5 text may be valid UTF-8 by chance ("\xC3\xA4" is one
// character in either); a named encoding is obeyed.
TEST(RecipientTableTest, NamedCodePage950IsObeyedWhereTheBytesAreValidUtf8) {
    const RecipientTable table = Read("n,m\r\n1,\xC3\xA4\r\n", TableFormat::Csv, "big5");
    EXPECT_EQ(Show(table.rows), Show(std::vector<Row>{{2, {"1", "\xC3\xA4"}}}));
}

// Without a mark a plain "utf-16" is little-endian, as for every other file.
TEST(RecipientTableTest, NamedUtf16WithoutAMark) {
    struct Case {
        const char* named;
        bool bigEndian;
    };
    for (const Case& c : {Case{"utf-16le", false}, Case{"utf-16", false}, Case{"UTF-16BE", true}}) {
        const RecipientTable table =
            Read(Utf16Bytes(u"n,m\r\n1,\u738B\r\n", c.bigEndian, false), TableFormat::Csv, c.named);
        EXPECT_EQ(Show(table.rows), Show(std::vector<Row>{{2, {"1", "\xA4\xFD"}}})) << c.named;
        EXPECT_EQ(table.encoding.name, c.named);
        EXPECT_EQ(table.encoding.reason, TableEncodingReason::Named) << c.named;
    }
}

TEST(RecipientTableTest, BadTablesAreRefusedNamingThePlace) {
    struct Case {
        const char* name;
        std::string bytes;
        std::optional<std::string> named;
        std::string refusal;
    };
    const std::string empty = "people.csv: the table is empty; its first row names the columns "
                              "and each row under it is one recipient";
    const std::string nothing = "people.csv: no row under the header holds anything; each row "
                                "under it is one recipient";
    const std::string doubling = " (a quote inside a quoted cell is written twice: \"\")";
    const std::string notUtf8 =
        ", nor UTF-8 (--encoding names the encoding of arguments and files)";
    const std::vector<Case> cases = {
        {"no bytes", "", {}, empty},
        {"only a mark", "\xEF\xBB\xBF", {}, empty},
        {"only blank lines", "\r\n,\r\n", {}, empty},
        {"a blank header row",
         "\r\n0912,x\r\n",
         {},
         "people.csv, row 1: the header row is blank; the first row of the table names its "
         "columns"},
        {"a header and nothing under it", "number,name\r\n", {}, nothing},
        {"only blank rows under the header", "number,name\r\n\r\n , \r\n", {}, nothing},
        {"two columns of one name, letter case ignored",
         "Number,name,NUMBER\r\n1,2,3\r\n",
         {},
         "people.csv, row 1: columns 1 and 3 are both named \"Number\" (letter case ignored); "
         "each column needs a name of its own"},
        {"two of one name beyond ASCII (full-width letters)",
         "n,\xEF\xBC\xA1\xEF\xBC\xA2,\xEF\xBD\x81\xEF\xBD\x82\r\n1,2,3\r\n",
         {},
         "people.csv, row 1: columns 2 and 3 are both named \"\xEF\xBC\xA1\xEF\xBC\xA2\" "
         "(letter case ignored); each column needs a name of its own"},
        {"a row with more cells than the header",
         "number,name\r\n1,2\r\n3,4,5\r\n",
         {},
         "people.csv, row 3: 3 cells, but the header names 2 columns"},
        {"the row counted from its first line",
         "a\r\n\"x\r\ny\",1\r\n",
         {},
         "people.csv, row 2: 2 cells, but the header names 1 column"},
        {"an unclosed quote",
         "number,name\r\n1,\"abc\r\n2,x\r\n",
         {},
         "people.csv, row 2, column \"name\": the quote that opens this cell is never closed"},
        {"an unclosed quote in the header",
         "\"number,name\r\n",
         {},
         "people.csv, row 1, column 1: the quote that opens this cell is never closed"},
        {"text after a closing quote",
         "number,name\r\n1,\"ab\"c\r\n",
         {},
         "people.csv, row 2, column \"name\": text after the quote that closes this cell" +
             doubling},
        {"not UTF-8 after a UTF-8 mark",
         "\xEF\xBB\xBFnumber,name\r\n1,ab\xFF\r\n",
         {},
         "people.csv, row 2, column \"name\": not valid UTF-8 (its byte-order mark says so)"},
        {"not UTF-8 in the header",
         "\xEF\xBB\xBFnum\xC0\x80"
         "ber,name\r\n1,2\r\n",
         {},
         "people.csv, row 1, column 1: not valid UTF-8 (its byte-order mark says so)"},
        {"not UTF-8 under --encoding utf-8", "number,name\r\n1,x\r\n2,\xA4\x40\r\n", "utf-8",
         "people.csv, row 3, column \"name\": not valid utf-8 (--encoding names the encoding of "
         "arguments and files)"},
        {"neither UTF-8 nor code page 950",
         "number,name\r\n1,\xA4\x40\r\n2,x\xA4\r\n",
         {},
         "people.csv, row 3, column \"name\": not valid code page 950 (Big5)" + notUtf8},
        {"not code page 950 under --encoding big5", "n,m\r\n\"1\r\n\",\xA4\r\n", "big5",
         "people.csv, row 2, column \"m\": not valid big5 (--encoding names the encoding of "
         "arguments and files)"},
        {"an odd byte at the end of UTF-16",
         Utf16Bytes(u"n,m\r\n1,2", false, true) + "x",
         {},
         "people.csv, row 2, column \"m\": not valid UTF-16LE (its byte-order mark says so)"},
        {"an odd byte at the end under --encoding utf-16",
         Utf16Bytes(u"n,m\r\n1,2", false, false) + "x", "utf-16",
         "people.csv, row 2, column \"m\": not valid utf-16 (--encoding names the encoding of "
         "arguments and files)"},
        {"an unpaired surrogate in UTF-16",
         Utf16Bytes(u"n,m\r\n1,2\r\n3,", true, true) + "\xD8\x3D" + Utf16Bytes(u"x", true, false),
         {},
         "people.csv, row 3, column \"m\": not valid UTF-16BE (its byte-order mark says so)"},
        {"a character code page 950 lacks",
         "number,name\r\n1,x\xF0\x9F\x98\x80\r\n",
         {},
         "people.csv, row 2, column \"name\": U+1F600 cannot be represented in code page 950 "
         "(Big5)"},
        {"one after a cell of two lines, in UTF-16",
         Utf16Bytes(u"n,m\r\n\"1\r\n2\",\U0001F600\r\n", false, true),
         {},
         "people.csv, row 2, column \"m\": U+1F600 cannot be represented in code page 950 "
         "(Big5)"},
        {"one in a column without a name",
         "n,\r\n1,\xF0\x9F\x98\x80\r\n",
         {},
         "people.csv, row 2, column 2: U+1F600 cannot be represented in code page 950 (Big5)"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RefusalOf(c.bytes, c.named), c.refusal) << c.name;
    }
}

TEST(RecipientTableTest, DescribesTheEncodingTakenAndWhy) {
    using Reason = TableEncodingReason;
    struct Case {
        TableEncoding encoding;
        const char* description;
    };
    for (const Case& c : {
             Case{{"UTF-16LE", Reason::ByteOrderMark}, "UTF-16LE, by its byte-order mark"},
             Case{{"big5", Reason::Named}, "big5, as --encoding says"},
             Case{{"UTF-8", Reason::ValidUtf8},
                  "UTF-8: no byte-order mark or --encoding, and its bytes are valid UTF-8"},
             Case{{"code page 950 (Big5)", Reason::NotUtf8},
                  "code page 950 (Big5): no byte-order mark or --encoding, and its bytes are "
                  "not valid UTF-8"},
         }) {
        EXPECT_EQ(DescribeTableEncoding(c.encoding), c.description);
    }
}

TEST(ChooseTableFormatTest, TheOptionThenTheNamesEnding) {
    struct Case {
        const char* fileName;
        std::optional<std::string> option;
        TableFormat format;
    };
    for (const Case& c :
         {Case{"people.csv", {}, TableFormat::Csv}, Case{"people.tsv", {}, TableFormat::Tsv},
          Case{"PEOPLE.TSV", {}, TableFormat::Tsv}, Case{"people.txt", {}, TableFormat::Csv},
          Case{"people.tsv", "csv", TableFormat::Csv}, Case{"-", "TSV", TableFormat::Tsv},
          Case{"-", {}, TableFormat::Csv}}) {
        EXPECT_EQ(ChooseTableFormat(c.fileName, c.option), c.format) << c.fileName;
    }
    try {
        ChooseTableFormat("people.csv", "xls");
        ADD_FAILURE() << "xls was taken";
    } catch (const UsageError& error) {
        EXPECT_STREQ(error.what(), "--table-format: \"xls\" is no table format (csv or tsv)");
    }
}

const std::vector<Text> kHeader = {"Number", kName, "2", "\xA3\x55x"}; // Σx

std::string ColumnOrRefusal(std::string_view name) {
    try {
        return std::to_string(FindTableColumn(kHeader, name, "--number-column", Output()));
    } catch (const UsageError& error) {
        return error.what();
    }
}

TEST(FindTableColumnTest, ByNameLetterCaseIgnoredOrByIndex) {
    const std::string columns = "\"Number\", \"" + kNameUtf8 + "\", \"2\", \"\xCE\xA3x\"";
    struct Case {
        std::string name;
        std::string found;
    };
    for (const Case& c : {
             Case{"Number", "0"},
             Case{"nUMBER", "0"},
             Case{kName, "1"},
             Case{"\xA3\x6DX", "3"}, // σX: Greek letters fold too
             Case{"2", "2"},         // a header's text wins over an index
             Case{"1", "0"},
             Case{"4", "3"},
             Case{"phone", "--number-column \"phone\": the table has no such column; its "
                           "columns are " +
                               columns},
             Case{"0",
                  "--number-column \"0\": the table has 4 columns, counted from 1: " + columns},
             Case{"5",
                  "--number-column \"5\": the table has 4 columns, counted from 1: " + columns},
             Case{"Number ", "--number-column \"Number \": the table has no such column; its "
                             "columns are " +
                                 columns},
         }) {
        EXPECT_EQ(ColumnOrRefusal(c.name), c.found) << c.name;
    }
}

TEST(ListColumnsTest, AWideHeaderIsCutShort) {
    std::vector<Text> header;
    for (int i = 1; i <= 14; ++i) {
        header.push_back("c" + std::to_string(i));
    }
    EXPECT_EQ(ListColumns(header, Output()),
              "\"c1\", \"c2\", \"c3\", \"c4\", \"c5\", \"c6\", \"c7\", \"c8\", \"c9\", \"c10\", "
              "\"c11\", \"c12\", ... (14 in all)");
}

const std::vector<Text> kMessageHeader = {"number", "name", kCity};

TEST(MessageTemplateTest, FillsEachRowsCells) {
    const std::vector<Text> cells = {"0912", kPerson, "{name}"};
    struct Case {
        const char* name;
        Text message;
        Text filled;
        bool sameForEveryRow;
    };
    const std::vector<Case> cases = {
        {"a name", "Hi {name}!", "Hi " + kPerson + "!", false},
        {"letter case ignored, and a Chinese name", "{NAME} / {" + kCity + "}",
         kPerson + " / {name}", false},
        {"a cell's braces are text", "{" + kCity + "}", "{name}", false},
        {"names side by side", "{name}{number}", kPerson + "0912", false},
        {"doubled braces", "{{name}} costs {{5}}", "{name} costs {5}", true},
        {"a doubled brace around a name", "{{{name}}}", "{" + kPerson + "}", false},
        {"no braces", "Meeting at 3", "Meeting at 3", true},
        {"an empty message", "", "", true},
        {"lines", "Dear {name}\r\nsee you", "Dear " + kPerson + "\r\nsee you", false},
        // 廾 (A4 7D) and 弓 (A4 7B) end in the bytes of "}" and "{".
        {"double-byte characters ending in a brace's byte", "\xA4\x7D{name}\xA4\x7B",
         "\xA4\x7D" + kPerson + "\xA4\x7B", false},
    };
    for (const Case& c : cases) {
        const MessageTemplate message(c.message, kMessageHeader, "--message", Output());
        EXPECT_EQ(message.FillFor(cells), c.filled) << c.name;
        EXPECT_EQ(message.SameForEveryRow(), c.sameForEveryRow) << c.name;
    }
    const MessageTemplate message("{name}: {number}, {NAME}", kMessageHeader, "--message",
                                  Output());
    EXPECT_EQ(message.Columns(), (std::vector<std::size_t>{1, 0, 1}));
}

TEST(MessageTemplateTest, RefusesBracesThatNameNoColumn) {
    const std::string doubling = " (a brace of the text itself is written twice: {{ or }})";
    const std::string columns = "\"number\", \"name\", \"" + kCityUtf8 + "\"";
    struct Case {
        Text message;
        std::string refusal;
    };
    for (const Case& c : {
             Case{"Hi {name", "--message, column 4: \"{\" opens a column name that no \"}\" "
                              "closes" +
                                  doubling},
             Case{"Hi name}", "--message, column 8: \"}\" closes no column name" + doubling},
             Case{"a {} b", "--message, column 3: \"{}\" names no column" + doubling},
             Case{"{a{name}}", "--message, column 1: \"{\" opens a column name that no \"}\" "
                               "closes" +
                                   doubling},
             Case{"{na\r\nme}", "--message, line 1, column 1: \"{\" opens a column name that no "
                                "\"}\" closes" +
                                    doubling},
             Case{"ok\r\n\xA4\xA4 {phone}", "--message, line 2, column 3: {phone} names no "
                                            "column of the table; its columns are " +
                                                columns},
             Case{"{" + kPhone + "}", "--message, column 1: {" + kPhoneUtf8 +
                                          "} names no column of the table; its columns are " +
                                          columns},
         }) {
        try {
            MessageTemplate(c.message, kMessageHeader, "--message", Output());
            ADD_FAILURE() << c.message << " was taken";
        } catch (const UsageError& error) {
            EXPECT_EQ(error.what(), c.refusal) << c.message;
        }
    }
}

} // namespace
} // namespace httpsms::cli
