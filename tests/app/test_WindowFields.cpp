// The recipients' edit read line by line: every line as the whole text,
// split at its line breaks, gives it, and each read sees the edit as it is.

#include "app/TSpinEdit.h"
#include "app/WindowFields.h"
#include "sending/CodePage.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <vector>

using namespace httpsms;

namespace {

// The controls of one run; only the recipients' edit matters here.
struct Controls {
    QLineEdit userName, password, proxyHost, proxyUserName, proxyPassword;
    QPlainTextEdit recipients, message;
    TSpinEdit proxyPort;

    // Hands out the addresses of its own members, so the Controls object must outlive the
    // WindowFields built on them; each test declares it first, so it is destroyed last.
    FieldControls Fields() {
        return {&userName,  &password,  &recipients,    &message,
                &proxyHost, &proxyPort, &proxyUserName, &proxyPassword};
    }
};

std::vector<Text> LinesReadOneByOne(WindowFields& fields) {
    std::vector<Text> lines;
    const std::size_t count = fields.RecipientLineCount();
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back(fields.RecipientLine(i));
    }
    return lines;
}

} // namespace

class WindowFieldsTest : public QObject {
    Q_OBJECT

  private slots:
    void LinesAreThoseOfTheWholeText_data();
    void LinesAreThoseOfTheWholeText();
    void ShiftEnterStartsALineToo();
    void EachReadSeesTheEditAsItIsThen();
    void OnlyTheLineReadIsConverted();
};

void WindowFieldsTest::LinesAreThoseOfTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    // A break ends the line before it, and what follows the last break is a line only if it is not
    // empty: "1\n\n" gives "1" and "", while "" gives no line at all.
    QTest::newRow("empty") << "" << QStringList{};
    QTest::newRow("one line") << "0911" << QStringList{"0911"};
    QTest::newRow("break at the end opens no line") << "0911\n" << QStringList{"0911"};
    QTest::newRow("a break alone") << "\n" << QStringList{""};
    QTest::newRow("blank lines between") << "1\n\n \n2" << QStringList{"1", "", " ", "2"};
    QTest::newRow("two breaks at the end") << "1\n\n" << QStringList{"1", ""};
    QTest::newRow("line separator") << "1\u20282\n3" << QStringList{"1", "2", "3"};
    QTest::newRow("line separator at the end") << "1\u2028" << QStringList{"1"};
    QTest::newRow("line separator then a break") << "1\u2028\n" << QStringList{"1", ""};
    // The edit's plain text has an ordinary blank where a no-break space was put in; U+3000 in the
    // next row stays itself.
    QTest::newRow("no-break space reads as a blank") << "\u00A00911" << QStringList{" 0911"};
    QTest::newRow("full-width blank") << "\u3000" << QStringList{"\u3000"};
}

void WindowFieldsTest::LinesAreThoseOfTheWholeText() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    Controls controls;
    controls.recipients.setPlainText(text);
    WindowFields fields(controls.Fields());
    std::vector<Text> expected;
    for (const QString& line : lines) {
        // The table holds Unicode, but lines are read as code page 950 bytes.
        expected.push_back(EncodeCodePage950(line.toStdU16String()).bytes);
    }
    QCOMPARE(LinesReadOneByOne(fields), expected);
    QCOMPARE(LinesReadOneByOne(fields), SplitLines(fields.RecipientsText()));
    // One past the last index gives empty text rather than a failure. A blank line reads the same,
    // so only the count tells the two apart.
    QCOMPARE(fields.RecipientLine(expected.size()), Text());
}

void WindowFieldsTest::ShiftEnterStartsALineToo() {
    Controls controls;
    QTest::keyClicks(&controls.recipients, QStringLiteral("0911"));
    // Shift with Enter puts in U+2028, which stays inside the same text block, so counting blocks
    // alone would find one line here.
    QTest::keyClick(&controls.recipients, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(&controls.recipients, QStringLiteral("0922"));
    WindowFields fields(controls.Fields());
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(LinesReadOneByOne(fields), (std::vector<Text>{"0911", "0922"}));
}

// The run reads the count once and each line afresh; an edit in between
// shows at the next read.
void WindowFieldsTest::EachReadSeesTheEditAsItIsThen() {
    Controls controls;
    controls.recipients.setPlainText(QStringLiteral("0911\n0922"));
    WindowFields fields(controls.Fields());
    QCOMPARE(fields.RecipientLineCount(), std::size_t{2});
    QCOMPARE(fields.RecipientLine(1), Text("0922"));
    controls.recipients.setPlainText(QStringLiteral("0933\u20280944"));
    QCOMPARE(fields.RecipientLine(1), Text("0944"));
    // setPlainText leaves the cursor at the start; the backspace needs it behind the last digit.
    controls.recipients.moveCursor(QTextCursor::End);
    QTest::keyClick(&controls.recipients, Qt::Key_Backspace);
    QCOMPARE(fields.RecipientLine(1), Text("094"));
    controls.recipients.clear();
    QCOMPARE(fields.RecipientLine(0), Text());
    QCOMPARE(fields.RecipientLineCount(), std::size_t{0});
}

void WindowFieldsTest::OnlyTheLineReadIsConverted() {
    Controls controls;
    controls.recipients.setPlainText(QStringLiteral("0911\n0922é"));
    WindowFields fields(controls.Fields());
    QCOMPARE(fields.RecipientLineCount(), std::size_t{2});
    // The count and the first line can be read although the second line holds a character code
    // page 950 lacks; the failure waits for that line's own read.
    QCOMPARE(fields.RecipientLine(0), Text("0911"));
    try {
        fields.RecipientLine(1);
        QFAIL("the read should have failed");
    } catch (const Failure& refused) {
        QCOMPARE(QString::fromStdU16String(DecodeCodePage950(refused.Message())),
                 QStringLiteral("「發送到手機號碼」含有碼頁 950 (Big5) 無法表示的字元 U+00E9"));
    }
}

QTEST_MAIN(WindowFieldsTest)
#include "test_WindowFields.moc"
