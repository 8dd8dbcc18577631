// The window's pure rules: the spin edit's value, the error display's full
// stop, the application title, the code page check of a field read and the
// font families asked for.

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/InstalledFamilies.h"
#include "app/SpinEditValue.h"
#include "app/WindowFields.h"
#include "sending/CodePage.h"

#include <QTest>

using namespace httpsms;

// Checks five rules as plain functions of their arguments, each with a table of rows and one short
// test that calls the function and compares. The rows are the specification: where a rule has a
// boundary, they sit on both sides of it, so a changed rule should show as a changed row. Nothing
// here needs a window, and the installed fonts are passed in as a list, so the results do not
// depend on the machine.
class TextRulesTest : public QObject {
    Q_OBJECT

  private slots:
    void SpinEditValueReadsTheWholeText_data();
    void SpinEditValueReadsTheWholeText();
    void FullStopFollowsTheLastCharacter_data();
    void FullStopFollowsTheLastCharacter();
    void TitleComesFromTheProgramFileName_data();
    void TitleComesFromTheProgramFileName();
    void FieldReadRefusesWhatCodePage950CannotHold_data();
    void FieldReadRefusesWhatCodePage950CannotHold();
    void OnlyInstalledFamiliesAreAskedFor_data();
    void OnlyInstalledFamiliesAreAskedFor();
};

// clang-format off
void TextRulesTest::SpinEditValueReadsTheWholeText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("port") << "8080" << 8080;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("letters") << "abc" << 0;
    // The function applies no port range: -5 and 70000 come back as they are, and a caller who
    // needs limits has to check them.
    QTest::newRow("negative, no limits") << "-5" << -5;
    QTest::newRow("larger than any port") << "70000" << 70000;
    QTest::newRow("plus sign") << "+80" << 80;
    QTest::newRow("leading blanks") << "  80" << 80;
    QTest::newRow("blank after the digits") << "80 " << 0;
    QTest::newRow("blank after the sign") << "- 80" << 0;
    // 1F90 hex is 4096 + 3840 + 144 = 8080, the same value under each of the prefixes.
    QTest::newRow("dollar hex") << "$1F90" << 8080;
    QTest::newRow("x hex") << "x1f90" << 8080;
    QTest::newRow("X hex") << "X1F90" << 8080;
    QTest::newRow("0x hex") << "0x1F90" << 8080;
    QTest::newRow("0X hex") << "0X1f90" << 8080;
    QTest::newRow("negative hex") << "-$10" << -16;
    QTest::newRow("hex letter without prefix") << "1F90" << 0;
    QTest::newRow("largest") << "2147483647" << 2147483647;
    QTest::newRow("one past the largest") << "2147483648" << 0;
    // Written as a difference because 2147483648 does not fit an int, and the minus sign is
    // applied only after the literal.
    QTest::newRow("smallest") << "-2147483648" << int(-2147483647 - 1);
    QTest::newRow("one past the smallest") << "-2147483649" << 0;
    QTest::newRow("largest hex") << "$7FFFFFFF" << 2147483647;
    // The bit pattern would fit 32 bits as a negative number, but it counts as overflow and gives
    // 0.
    QTest::newRow("hex past 31 bits") << "$80000000" << 0;
    QTest::newRow("very long") << "99999999999999999999999" << 0;
    QTest::newRow("sign alone") << "-" << 0;
    QTest::newRow("prefix alone") << "$" << 0;
    QTest::newRow("0x alone") << "0x" << 0;
    QTest::newRow("decimal fraction") << "1.5" << 0;
    // Unicode classes these as digits, so a check by character class would let them through; only
    // ASCII digits count.
    QTest::newRow("full-width digits") << "８０" << 0;
}
// clang-format on

void TextRulesTest::SpinEditValueReadsTheWholeText() {
    QFETCH(QString, text);
    QFETCH(int, value);
    QCOMPARE(SpinEditValue(text), value);
}

// clang-format off
void TextRulesTest::FullStopFollowsTheLastCharacter_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "Read Timeout" << "Read Timeout.";
    QTest::newRow("digit") << "Error 5" << "Error 5.";
    QTest::newRow("slash") << "a/" << "a/.";
    QTest::newRow("colon") << "a:" << "a:.";
    QTest::newRow("Chinese") << "「發送簡訊」含有字元" << "「發送簡訊」含有字元.";
    QTest::newRow("exclamation mark") << "資料輸入不完整 !" << "資料輸入不完整 !";
    QTest::newRow("closing parenthesis") << "(a)" << "(a)";
    QTest::newRow("comma") << "a," << "a,";
    QTest::newRow("hyphen") << "a-" << "a-";
    QTest::newRow("blank") << "a " << "a ";
    QTest::newRow("full stop") << "Interrupted system call." << "Interrupted system call.";
    QTest::newRow("empty") << "" << "";
}
// clang-format on

void TextRulesTest::FullStopFollowsTheLastCharacter() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFullStop(message), shown);
}

// clang-format off
void TextRulesTest::TitleComesFromTheProgramFileName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("lower case") << "/usr/local/bin/httpsms" << "httpsms";
    QTest::newRow("upper case") << "/opt/HTTPSMS" << "Httpsms";
    QTest::newRow("Windows path") << "C:\\Tools\\MYTOOL.EXE" << "Mytool";
    QTest::newRow("cut at the first dot") << "Alpha.Beta.exe" << "Alpha";
    QTest::newRow("first letter keeps its case") << "hTTP" << "http";
    QTest::newRow("nothing before the dot") << "/tmp/.hidden" << "";
}
// clang-format on

void TextRulesTest::TitleComesFromTheProgramFileName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(ApplicationTitle(path), title);
}

// clang-format off
void TextRulesTest::FieldReadRefusesWhatCodePage950CannotHold_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("secret");
    QTest::addColumn<QString>("failure");  // empty: the read succeeds
    QTest::newRow("Traditional Chinese") << "測試" << false << "";
    // Plain Big5 has no euro sign, but code page 950 does, so this row tells the two apart.
    QTest::newRow("euro sign") << "€5" << false << "";
    QTest::newRow("accented letter")
        << "café" << false << "「欄」含有碼頁 950 (Big5) 無法表示的字元 U+00E9";
    QTest::newRow("outside the basic plane")
        << "ok😀" << false << "「欄」含有碼頁 950 (Big5) 無法表示的字元 U+1F600";
    QTest::newRow("secret: the character is not named")
        << "pwé" << true << "「欄」含有碼頁 950 (Big5) 無法表示的字元";
}
// clang-format on

void TextRulesTest::FieldReadRefusesWhatCodePage950CannotHold() {
    QFETCH(QString, text);
    QFETCH(bool, secret);
    QFETCH(QString, failure);
    try {
        const Text bytes = EncodeField(text, QStringLiteral("欄"), secret);
        // Reached only when nothing was thrown, so a row that names a failure must fail here. For
        // the others, decoding the bytes has to give back the same text.
        QVERIFY2(failure.isEmpty(), "the read should have failed");
        QCOMPARE(QString::fromStdU16String(DecodeCodePage950(bytes)), text);
    } catch (const Failure& refused) {
        // The failure's message is itself in code page 950. It carries no full stop, while the
        // window tests see the same wording with one.
        QCOMPARE(QString::fromStdU16String(DecodeCodePage950(refused.Message())), failure);
    }
}

// clang-format off
void TextRulesTest::OnlyInstalledFamiliesAreAskedFor_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("asked");
    const QString ming = QStringLiteral("新細明體");
    const QString uming = QStringLiteral("AR PL UMing TW");
    // The order is that of the wanted list, not of the installed one: ming comes first although it
    // is installed last.
    QTest::newRow("both installed") << QStringList{"DejaVu Sans", uming, ming} << QStringList{ming, uming};
    QTest::newRow("first missing") << QStringList{"DejaVu Sans", uming} << QStringList{uming};
    QTest::newRow("second missing") << QStringList{ming} << QStringList{ming};
    // With no match the whole wanted list comes back, not an empty one, and the choice is left to
    // Qt.
    QTest::newRow("none installed: Qt falls back") << QStringList{"DejaVu Sans"} << QStringList{ming, uming};
    // Case is ignored in the comparison, but the answer keeps the wanted spelling.
    QTest::newRow("other case") << QStringList{"ar pl uming tw"} << QStringList{uming};
    // A foundry in closed brackets at the end is cut off before the names are compared. What
    // remains must match as a whole, so neither "TWX" nor "TW Light" counts.
    QTest::newRow("with its foundry") << QStringList{"AR PL UMing TW [Arphic]"} << QStringList{uming};
    QTest::newRow("a longer name is another family") << QStringList{"AR PL UMing TWX", "AR PL UMing TW Light"} << QStringList{ming, uming};
    QTest::newRow("an unclosed bracket is no foundry") << QStringList{"AR PL UMing TW [Arphic"} << QStringList{ming, uming};
}
// clang-format on

void TextRulesTest::OnlyInstalledFamiliesAreAskedFor() {
    QFETCH(QStringList, installed);
    QFETCH(QStringList, asked);
    const QStringList wanted{QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")};
    QCOMPARE(InstalledFamilies(wanted, installed), asked);
}

// A QCoreApplication is enough, since no widget or font is created.
QTEST_GUILESS_MAIN(TextRulesTest)
#include "test_TextRules.moc"
