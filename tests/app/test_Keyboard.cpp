// The keyboard: the focus at start, the tab order, what Enter, Space, the
// access keys and Escape do in each kind of control. With every field empty
// a send command ends in the completeness failure, which is how these tests
// see that one was given.

#include "FormFixture.h"
#include "tests/frontend/WindowDesignRows.h"

#include <QPlainTextEdit>

using namespace httpsms;

namespace {

// Compared with the whole list of captured errors, so one more or one less error fails the test.
const QString kIncomplete = QStringLiteral("資料輸入不完整 !");

// Sends each key to whichever widget has the focus at that moment, so the walk follows the focus
// as it moves. A name is noted after its key: the starting widget appears only if the walk comes
// back to it. Some widget must have the focus throughout, since the pointer is used unchecked.
QStringList FocusWalk(Qt::Key key, int steps) {
    QStringList names;
    for (int i = 0; i < steps; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        names.append(QApplication::focusWidget()->objectName());
    }
    return names;
}

} // namespace

// Each test builds its own FormFixture, and a test with data rows builds one per row, so typed
// text, focus and captured errors never carry over from one case to the next.
class KeyboardTest : public QObject {
    Q_OBJECT

  private slots:
    void FocusStartsOnTheSendButton();
    void TabWalksTheDesignOrder();
    void TabLeavesMultiLineEditsUntouched();
    void KeysGiveTheSendCommandOnlyWhereTheyShould_data();
    void KeysGiveTheSendCommandOnlyWhereTheyShould();
    void KeysCloseTheWindowOnlyWhereTheyShould_data();
    void KeysCloseTheWindowOnlyWhereTheyShould();
    void EnterInMultiLineEditsStartsANewLine();
};

void KeyboardTest::FocusStartsOnTheSendButton() {
    FormFixture fixture;
    // Must succeed before the focus is looked at: Qt reports no focus widget while none of the
    // program's windows is active, and the next line would then follow a null pointer.
    QVERIFY(fixture.Show());
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
}

void KeyboardTest::TabWalksTheDesignOrder() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    // The design's order from BitBtn1 on, the way round and back.
    QStringList order;
    for (const std::string_view name : design::kTabOrder) {
        // A string_view need not end in a NUL, so its length is passed along.
        order.append(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    }
    // The walk leaves the first control at once and meets it last, so the list is turned by one:
    // A, B, C becomes B, C, A.
    const QStringList forward = order.mid(1) + order.mid(0, 1);
    // The lists are compared whole, so the ten steps must equal the number of names in the
    // design's order. After a full round the focus is back on the first control, which is where
    // the backward walk has to start.
    QCOMPARE(FocusWalk(Qt::Key_Tab, 10), forward);
    // Stopping one short of rend() leaves out the first name, which is then added at the end: A,
    // B, C becomes C, B, A.
    QStringList backward(order.rbegin(), order.rend() - 1);
    backward.append(order.front());
    QCOMPARE(FocusWalk(Qt::Key_Backtab, 10), backward);
}

void KeyboardTest::TabLeavesMultiLineEditsUntouched() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* recipients = fixture.Find<QPlainTextEdit>(QStringLiteral("SendToNo"));
    recipients->setFocus();
    QTest::keyClicks(recipients, QStringLiteral("0912"));
    // A QPlainTextEdit takes Tab as text unless told otherwise, so both the unchanged text and the
    // moved focus are checked.
    QTest::keyClick(recipients, Qt::Key_Tab);
    QCOMPARE(recipients->toPlainText(), QStringLiteral("0912"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("SendMsg"));
    // The focus is now in SendMsg, so this key tests the second multi-line edit against its preset
    // text, which itself ends in a line break.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(fixture.Find<QPlainTextEdit>(QStringLiteral("SendMsg"))->toPlainText(),
             QStringLiteral("測試藉由KorvaneHTTP\n發手機簡訊\n"));
}

// clang-format off
void KeyboardTest::KeysGiveTheSendCommandOnlyWhereTheyShould_data() {
    QTest::addColumn<QString>("focus");
    // Key and modifiers travel as int because the type of each value in a row must match its
    // column; the test turns them back into Qt's types.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("sends");
    const int none = Qt::NoModifier;
    for (const char* edit : {"SMSUser", "SMSPwd", "ProxyHost", "ProxyUser", "ProxyPwd"}) {
        QTest::addRow("Enter in %s", edit) << edit << int(Qt::Key_Return) << none << true;
        // The keypad's Enter is a key code of its own and carries a modifier, so a handler that
        // knows only a bare Return would fail this row.
        QTest::addRow("keypad Enter in %s", edit)
            << edit << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << true;
        QTest::addRow("Shift+Enter in %s", edit)
            << edit << int(Qt::Key_Return) << int(Qt::ShiftModifier) << false;
        QTest::addRow("Ctrl+Enter in %s", edit)
            << edit << int(Qt::Key_Return) << int(Qt::ControlModifier) << false;
        QTest::addRow("Alt+S in %s", edit) << edit << int(Qt::Key_S) << int(Qt::AltModifier) << true;
        // In an edit the bare letter is text and must not send; Alt makes it the access key.
        QTest::addRow("S in %s", edit) << edit << int(Qt::Key_S) << none << false;
    }
    QTest::newRow("Enter on BitBtn1") << "BitBtn1" << int(Qt::Key_Return) << none << true;
    QTest::newRow("Space on BitBtn1") << "BitBtn1" << int(Qt::Key_Space) << none << true;
    QTest::newRow("S on BitBtn1") << "BitBtn1" << int(Qt::Key_S) << none << true;
    // With a button in focus there is no text to type, so the bare letter works, even from the
    // other button.
    QTest::newRow("S on BitBtn2") << "BitBtn2" << int(Qt::Key_S) << none << true;
    QTest::newRow("Shift+S on BitBtn2")
        << "BitBtn2" << int(Qt::Key_S) << int(Qt::ShiftModifier) << true;
    QTest::newRow("Alt+S in SendToNo")
        << "SendToNo" << int(Qt::Key_S) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+Shift+S in SendMsg")
        << "SendMsg" << int(Qt::Key_S) << int(Qt::AltModifier | Qt::ShiftModifier) << true;
    QTest::newRow("Alt+S in ProxyPort")
        << "ProxyPort" << int(Qt::Key_S) << int(Qt::AltModifier) << true;
    QTest::newRow("Enter in SendToNo") << "SendToNo" << int(Qt::Key_Return) << none << false;
    QTest::newRow("Enter in SendMsg") << "SendMsg" << int(Qt::Key_Return) << none << false;
    // Enter does not send from this field, unlike the five edits above, though Alt+S does.
    QTest::newRow("Enter in ProxyPort") << "ProxyPort" << int(Qt::Key_Return) << none << false;
    // Escape is tried in all ten controls, the buttons included, and must neither send nor, by the
    // visibility check in the test, close the window.
    for (const char* control : {"BitBtn1", "BitBtn2", "SendToNo", "SendMsg", "SMSUser",
                                "SMSPwd", "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPwd"}) {
        QTest::addRow("Escape in %s", control) << control << int(Qt::Key_Escape) << none << false;
    }
}
// clang-format on

void KeyboardTest::KeysGiveTheSendCommandOnlyWhereTheyShould() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, sends);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    // Looking for the base class QWidget finds the control by name whatever its own type is.
    auto* control = fixture.Find<QWidget>(focus);
    control->setFocus();
    QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The count matters too: a key that gave the command twice would leave two entries and fail.
    QCOMPARE(fixture.errors, sends ? QStringList{kIncomplete} : QStringList{});
    QVERIFY(fixture.form->isVisible());
    // The focus must stay where it was, also after the failure has been reported.
    QCOMPARE(QApplication::focusWidget(), control);
}

// clang-format off
void KeyboardTest::KeysCloseTheWindowOnlyWhereTheyShould_data() {
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("closes");
    const int none = Qt::NoModifier;
    QTest::newRow("Enter on BitBtn2") << "BitBtn2" << int(Qt::Key_Return) << none << true;
    QTest::newRow("Space on BitBtn2") << "BitBtn2" << int(Qt::Key_Space) << none << true;
    QTest::newRow("X on BitBtn1") << "BitBtn1" << int(Qt::Key_X) << none << true;
    QTest::newRow("Alt+X in SMSUser") << "SMSUser" << int(Qt::Key_X) << int(Qt::AltModifier) << true;
    QTest::newRow("Alt+Shift+X in SendMsg")
        << "SendMsg" << int(Qt::Key_X) << int(Qt::AltModifier | Qt::ShiftModifier) << true;
    // The counterpart to the Alt row for the same edit: without Alt the letter is text, and the
    // window stays.
    QTest::newRow("X in SMSUser") << "SMSUser" << int(Qt::Key_X) << none << false;
    QTest::newRow("Escape on BitBtn2") << "BitBtn2" << int(Qt::Key_Escape) << none << false;
}
// clang-format on

void KeyboardTest::KeysCloseTheWindowOnlyWhereTheyShould() {
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, closes);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* control = fixture.Find<QWidget>(focus);
    control->setFocus();
    QTest::keyClick(control, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(fixture.form->isVisible(), !closes);
    // A send with empty fields would have left an error here, so an empty list shows that the key
    // did not send on its way to closing or being ignored.
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(!std::filesystem::exists(fixture.Directory() / "SMSLog.txt"));
}

void KeyboardTest::EnterInMultiLineEditsStartsANewLine() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* recipients = fixture.Find<QPlainTextEdit>(QStringLiteral("SendToNo"));
    recipients->setFocus();
    QTest::keyClicks(recipients, QStringLiteral("0911"));
    QTest::keyClick(recipients, Qt::Key_Return);
    QTest::keyClicks(recipients, QStringLiteral("0922"));
    // toPlainText joins lines with a single "\n", so Enter must have added exactly one line break.
    QCOMPARE(recipients->toPlainText(), QStringLiteral("0911\n0922"));
    auto* message = fixture.Find<QPlainTextEdit>(QStringLiteral("SendMsg"));
    message->setFocus();
    // The preset text is still there, so the cursor is put behind it; otherwise the new line could
    // land elsewhere and the expected text would differ.
    message->moveCursor(QTextCursor::End);
    QTest::keyClick(message, Qt::Key_Return);
    // One break ends the preset text and Enter adds the second.
    QCOMPARE(message->toPlainText(), QStringLiteral("測試藉由KorvaneHTTP\n發手機簡訊\n\n"));
    // Enter was pressed in both edits with the account fields empty, so a send from either would
    // have shown the completeness failure.
    QVERIFY(fixture.errors.isEmpty());
}

QTEST_MAIN(KeyboardTest)
#include "test_Keyboard.moc"
