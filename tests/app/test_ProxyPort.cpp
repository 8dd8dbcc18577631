// The proxy port field: what typing may put in, what pasting may put in,
// how the arrows step, and that nothing ever rewrites or clamps the text.

#include "FormFixture.h"
#include "app/TSpinEdit.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QToolButton>

using namespace httpsms;

namespace {

// Keys as typed: a printable character stands for itself; "\b" Backspace,
// "\r" Enter, "^" Up, "v" Down.
void Type(QWidget* field, const QString& keys) {
    // The marks are taken by the switch first, so "^" and "v" can't be typed as characters through
    // this helper.
    for (const QChar key : keys) {
        switch (key.unicode()) {
        case u'\b':
            QTest::keyClick(field, Qt::Key_Backspace);
            break;
        case u'\r':
            QTest::keyClick(field, Qt::Key_Return);
            break;
        case u'^':
            QTest::keyClick(field, Qt::Key_Up);
            break;
        case u'v':
            QTest::keyClick(field, Qt::Key_Down);
            break;
        default:
            QTest::keyClicks(field, QString(key));
            break;
        }
    }
}

} // namespace

// Refused input is counted through the field's KeyRefused signal. Each test, and each data row,
// starts from a new window, where the field holds the preset 8080.
class ProxyPortTest : public QObject {
    Q_OBJECT

  private slots:
    void TypingAndStepping_data();
    void TypingAndStepping();
    void InputMethodCommitsMeetTheTypingFilter_data();
    void InputMethodCommitsMeetTheTypingFilter();
    void PasteAndCutTakeAnyText();
    void ArrowButtonsStepRepeatAndTakeTheFocus();
    void LeavingTheFieldNeverRewritesIt();
};

// clang-format off
void ProxyPortTest::TypingAndStepping_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    // The number of KeyRefused signals the keys must cause, not merely whether there was one.
    QTest::addColumn<int>("refused");
    // The filter judges single characters, not the number they form: all five stay in the text
    // although together they are no number and the value is 0.
    QTest::newRow("digits, signs, separator") << "" << "12+-." << "12+-." << 0 << 0;
    QTest::newRow("a letter is refused") << "8080" << "a" << "8080" << 8080 << 1;
    // Only the refused key is lost: "1" and "2" on either side of the blank get in, giving 12 and
    // one refusal.
    QTest::newRow("a blank is refused") << "" << "1 2" << "12" << 12 << 1;
    QTest::newRow("a comma is refused") << "" << "1,2" << "12" << 12 << 1;
    // The test also wants no error shown, so Enter must not give the send command from here.
    QTest::newRow("Enter is refused") << "8080" << "\r" << "8080" << 8080 << 1;
    QTest::newRow("Backspace passes") << "8080" << "\b" << "808" << 808 << 0;
    QTest::newRow("Up") << "8080" << "^" << "8081" << 8081 << 0;
    QTest::newRow("Down") << "8080" << "v" << "8079" << 8079 << 0;
    // Text that is no number counts as 0 for a step, so Up gives 1 and, in the next row, Down
    // gives -1.
    QTest::newRow("Up on no number") << "abc" << "^" << "1" << 1 << 0;
    QTest::newRow("Down on no number") << "abc" << "v" << "-1" << -1 << 0;
    QTest::newRow("Up on empty") << "" << "^" << "1" << 1 << 0;
    // "$10" is read as hexadecimal 16; one step up makes 17, written without the "$".
    QTest::newRow("Up writes plain decimal") << "$10" << "^" << "17" << 17 << 0;
    // Two steps lead past the highest port number: the field itself sets no bound.
    QTest::newRow("no upper limit") << "65535" << "^^" << "65537" << 65537 << 0;
    QTest::newRow("no lower limit") << "0" << "v" << "-1" << -1 << 0;
    // One step above the largest int goes to the smallest. That value is written as -2147483647 -
    // 1 because 2147483648 does not fit an int literal.
    QTest::newRow("wraps at the top") << "2147483647" << "^" << "-2147483648"
                                      << int(-2147483647 - 1) << 0;
}
// clang-format on

void ProxyPortTest::TypingAndStepping() {
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, text);
    QFETCH(int, value);
    QFETCH(int, refused);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    // Setting the text directly does not meet the typing filter, which is how rows can start from
    // "abc" or "$10".
    port->setText(start);
    port->setFocus();
    // Created after the starting text is in place, so that only the typed keys are counted.
    QSignalSpy beeps(port, &TSpinEdit::KeyRefused);
    Type(port, keys);
    QCOMPARE(port->text(), text);
    QCOMPARE(port->Value(), value);
    QCOMPARE(beeps.count(), refused);
    QVERIFY(fixture.errors.isEmpty());
}

// Traditional Chinese users type through an input method, whose commits
// arrive as input method events, not as keys.
// clang-format off
void ProxyPortTest::InputMethodCommitsMeetTheTypingFilter_data() {
    QTest::addColumn<QString>("commit");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("refused");
    QTest::newRow("digits get in") << "12" << "808012" << 0;
    QTest::newRow("signs and separator get in") << "-+." << "8080-+." << 0;
    // A commit is taken or refused as a whole: "80" does not get in ahead of the letters, and
    // there is one refusal for the lot. Typed keys, by contrast, are judged one at a time.
    QTest::newRow("letters and han keep all out") << "80ab中" << "8080" << 1;
    QTest::newRow("a lone han") << "中" << "8080" << 1;
    // These are characters of their own, not the ASCII digits, and are refused like letters.
    QTest::newRow("full-width digits") << "８０" << "8080" << 1;
    QTest::newRow("a blank") << " " << "8080" << 1;
}
// clang-format on

void ProxyPortTest::InputMethodCommitsMeetTheTypingFilter() {
    QFETCH(QString, commit);
    QFETCH(QString, text);
    QFETCH(int, refused);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    port->setFocus();
    // Puts the cursor behind the preset 8080 without selecting it, so a commit is appended: "12"
    // makes "808012". With a selection it would replace the text.
    port->end(false);
    // Needs its own check: the events below are sent straight to the widget and would arrive even
    // if the attribute were off and a real input method got nowhere.
    QVERIFY(port->testAttribute(Qt::WA_InputMethodEnabled));
    QSignalSpy beeps(port, &TSpinEdit::KeyRefused);
    // Text still being composed is not yet input. It holds characters the filter would refuse, so
    // if it were judged already, the refusal count at the end would be too high.
    QInputMethodEvent composing(QStringLiteral("ㄓㄨㄥ"), {});
    QCoreApplication::sendEvent(port, &composing);
    QInputMethodEvent committed;
    committed.setCommitString(commit);
    QCoreApplication::sendEvent(port, &committed);
    QCOMPARE(port->text(), text);
    QCOMPARE(beeps.count(), refused);
}

void ProxyPortTest::PasteAndCutTakeAnyText() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    port->setFocus();
    QSignalSpy beeps(port, &TSpinEdit::KeyRefused);
    // The shortcuts use letter keys, which the filter refuses when typed bare; the final count of
    // 0 shows that they pass with Ctrl.
    QTest::keyClick(port, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(port, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(port->text(), QString());
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("8080"));
    QCOMPARE(port->Value(), 0);
    // Replaces what the cut left on the clipboard, so this must follow the check for 8080.
    QGuiApplication::clipboard()->setText(QStringLiteral("proxy"));
    QTest::keyClick(port, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(port->text(), QStringLiteral("proxy"));
    QCOMPARE(port->Value(), 0);
    QCOMPARE(beeps.count(), 0);
}

void ProxyPortTest::ArrowButtonsStepRepeatAndTakeTheFocus() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
    QToolButton* up = port->UpButton();
    QToolButton* down = port->DownButton();
    QVERIFY(port->rect().contains(up->geometry()));
    // right() is left + width - 1, so a button flush with the edge gives width - 1; the bound
    // leaves up to three pixels of gap for a frame.
    QVERIFY(up->geometry().right() >= port->width() - 4);
    QTest::mouseClick(up, Qt::LeftButton);
    QCOMPARE(port->text(), QStringLiteral("8081"));
    // The focus goes from BitBtn1 to the field itself and not to the arrow that was clicked.
    QCOMPARE(QApplication::focusWidget(), port);
    QTest::mouseClick(down, Qt::LeftButton);
    QTest::mouseClick(down, Qt::LeftButton);
    // Two steps down from 8081.
    QCOMPARE(port->text(), QStringLiteral("8079"));
    for (QToolButton* arrow : {up, down}) {
        // Only the settings are checked, with times in milliseconds; no button is held down, which
        // would tie the test to the clock.
        QVERIFY(arrow->autoRepeat());
        QCOMPARE(arrow->autoRepeatDelay(), 400);
        QCOMPARE(arrow->autoRepeatInterval(), 100);
    }
}

void ProxyPortTest::LeavingTheFieldNeverRewritesIt() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    // One text each for too high, negative, signed hexadecimal and no number at all: a field that
    // clamped or reformatted on leaving would change at least one of them.
    for (const QString& text : {QStringLiteral("99999"), QStringLiteral("-5"),
                                QStringLiteral("+0x1F"), QStringLiteral("proxy")}) {
        port->setText(text);
        // Needed in every round, since the Tab of the round before moved the focus on to
        // ProxyUser.
        port->setFocus();
        QTest::keyClick(port, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("ProxyUser"));
        QCOMPARE(port->text(), text);
    }
}

QTEST_MAIN(ProxyPortTest)
#include "test_ProxyPort.moc"
