// The window as a screen reader sees it: each control's role and name, the
// link's press action, and no trace of what was typed into a password field
// in any event, name, value or text. Qt's offscreen platform has no
// accessibility bridge, so this program runs on an X display, where Qt
// sends every update to the handler recorded here once it is told that a
// client listens.

#include "FormFixture.h"
#include "app/TSpinEdit.h"
#include "sending/BuildSettings.h"

#include <QAccessible>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QStatusBar>
#include <QToolButton>
#include <QUrl>
#include <QtGui/private/qguiapplication_p.h>
#include <algorithm>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>
#include <vector>

using namespace httpsms;

namespace {

// What one update said: its object, and every text that came with it or
// that its interface gave at that moment.
struct Update {
    QObject* object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    QStringList texts;
};

std::vector<Update> g_updates;

QStringList InterfaceTexts(QAccessibleInterface* iface) {
    QStringList texts;
    if (iface == nullptr) {
        return texts;
    }
    for (const QAccessible::Text kind :
         {QAccessible::Name, QAccessible::Value, QAccessible::Description, QAccessible::Help}) {
        texts.append(iface->text(kind));
    }
    if (QAccessibleTextInterface* text = iface->textInterface()) {
        texts.append(text->text(0, text->characterCount()));
    }
    if (QAccessibleValueInterface* value = iface->valueInterface()) {
        texts.append(value->currentValue().toString());
    }
    return texts;
}

void Record(QAccessibleEvent* event) {
    Update update{event->object(), event->type(), InterfaceTexts(event->accessibleInterface())};
    switch (event->type()) {
    case QAccessible::TextInserted:
        update.texts.append(static_cast<QAccessibleTextInsertEvent*>(event)->textInserted());
        break;
    case QAccessible::TextRemoved:
        update.texts.append(static_cast<QAccessibleTextRemoveEvent*>(event)->textRemoved());
        break;
    case QAccessible::TextUpdated: {
        const auto* updated = static_cast<QAccessibleTextUpdateEvent*>(event);
        update.texts << updated->textInserted() << updated->textRemoved();
        break;
    }
    case QAccessible::ValueChanged:
        update.texts.append(static_cast<QAccessibleValueChangeEvent*>(event)->value().toString());
        break;
    default:
        break;
    }
    g_updates.push_back(update);
}

// The digits and signs typed appear in no caption of the window.
const QString kTyped = QStringLiteral("71@9#");

bool CarriesTyped(const Update& update) {
    for (const QString& text : update.texts) {
        for (const QChar c : kTyped) {
            if (text.contains(c)) {
                return true;
            }
        }
    }
    return false;
}

// Every way the user changes a field's text by keyboard: typing, deleting
// back, typing over a selection, undoing.
void EditEveryWay(QLineEdit* edit) {
    edit->setFocus();
    QTest::keyClicks(edit, kTyped);
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClick(edit, Qt::Key_Left);
    QTest::keyClick(edit, Qt::Key_Delete);
    edit->selectAll();
    QTest::keyClicks(edit, kTyped);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(edit, kTyped);
    edit->clear();
}

// A display with no window manager exposes the window but never makes it
// active.
bool Shown(FormFixture& fixture) {
    fixture.form->show();
    return QTest::qWaitForWindowExposed(fixture.form.get());
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

  public slots:
    void OpenUrl(const QUrl& url) { m_opened.append(url); }

  private slots:
    void initTestCase();
    void PasswordsAreNeverInAnUpdate_data();
    void PasswordsAreNeverInAnUpdate();
    void ControlsHaveTheirRolesAndNames_data();
    void ControlsHaveTheirRolesAndNames();
    void LinkIsPressedLikeAClick();
    void PortIsReadAsASpinBox();

  private:
    QList<QUrl> m_opened;
};

void AccessibilityTest::initTestCase() {
    QPlatformAccessibility* bridge = QGuiApplicationPrivate::platformIntegration()->accessibility();
    QVERIFY2(bridge != nullptr, "the platform has no accessibility bridge");
    bridge->setActive(true);
    QVERIFY(QAccessible::isActive());
}

void AccessibilityTest::PasswordsAreNeverInAnUpdate_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("password");
    QTest::newRow("SMSPwd") << "SMSPwd" << true;
    QTest::newRow("ProxyPwd") << "ProxyPwd" << true;
    // The same edits in a plain field do carry what was typed, so the
    // recording sees what a screen reader would.
    QTest::newRow("SMSUser") << "SMSUser" << false;
}

void AccessibilityTest::PasswordsAreNeverInAnUpdate() {
    QFETCH(QString, name);
    QFETCH(bool, password);
    FormFixture fixture;
    QVERIFY(Shown(fixture));
    auto* edit = fixture.Find<QLineEdit>(name);
    g_updates.clear();
    EditEveryWay(edit);
    edit->setText(kTyped);
    int leaking = 0;
    int textUpdates = 0;
    for (const Update& update : g_updates) {
        textUpdates += update.object == edit && update.type == QAccessible::TextInserted ? 1 : 0;
        if (CarriesTyped(update)) {
            ++leaking;
            if (password) {
                qWarning() << "update" << update.type << "carries typed text";
            }
        }
    }
    QVERIFY2(textUpdates >= 3, "the field's insertions were not reported");
    QCOMPARE(leaking > 0, !password);
    QCOMPARE(edit->text(), kTyped);
}

// clang-format off
void AccessibilityTest::ControlsHaveTheirRolesAndNames_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("accessibleName");
    const auto row = [](const char* path, QAccessible::Role role, const QString& shown) {
        QTest::newRow(path) << path << int(role) << shown;
    };
    row("Form1", QAccessible::Window, "HTTP 手機簡訊");
    row("SMSUser", QAccessible::EditableText, "Korvane使用者名稱 :");
    row("SMSPwd", QAccessible::EditableText, "Korvane使用者密碼 :");
    row("SendToNo", QAccessible::EditableText, "發送到手機號碼 :");
    row("SendMsg", QAccessible::EditableText, "發送簡訊 :");
    row("GroupBox1", QAccessible::Grouping, "Proxy 設定 :");
    row("ProxyHost", QAccessible::EditableText, "主機 :");
    row("ProxyPort", QAccessible::SpinBox, "Port :");
    row("ProxyPort/Up", QAccessible::Button, "增加 1");
    row("ProxyPort/Down", QAccessible::Button, "減少 1");
    row("ProxyUser", QAccessible::EditableText, "UserName");
    row("ProxyPwd", QAccessible::EditableText, "Password");
    row("BitBtn1", QAccessible::Button, "S 送出");
    row("BitBtn2", QAccessible::Button, "X 退離");
    row("Label2", QAccessible::Link, HTTPSMS_SIGNUP_URL);
    row("StatusBar1", QAccessible::StatusBar, "");
}
// clang-format on

void AccessibilityTest::ControlsHaveTheirRolesAndNames() {
    QFETCH(QString, path);
    QFETCH(int, role);
    QFETCH(QString, accessibleName);
    FormFixture fixture;
    QVERIFY(Shown(fixture));
    QObject* control = fixture.form.get();
    for (const QString& name : path.split(u'/')) {
        if (name != QStringLiteral("Form1")) {
            control = control->findChild<QWidget*>(name);
            QVERIFY2(control != nullptr, qPrintable(name));
        }
    }
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
    QVERIFY(iface != nullptr);
    QCOMPARE(iface->role(), QAccessible::Role(role));
    QCOMPARE(iface->text(QAccessible::Name), accessibleName);
    // The password fields say that they are.
    QCOMPARE(iface->state().passwordEdit, path.endsWith(QStringLiteral("Pwd")));
}

void AccessibilityTest::LinkIsPressedLikeAClick() {
    FormFixture fixture;
    QVERIFY(Shown(fixture));
    QAccessibleInterface* link =
        QAccessible::queryAccessibleInterface(fixture.Find<QLabel>(QStringLiteral("Label2")));
    QAccessibleActionInterface* actions = link->actionInterface();
    QVERIFY(actions != nullptr);
    QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    const QString scheme = QUrl(QStringLiteral(HTTPSMS_SIGNUP_URL)).scheme();
    QDesktopServices::setUrlHandler(scheme, this, "OpenUrl");
    actions->doAction(QAccessibleActionInterface::pressAction());
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral(HTTPSMS_SIGNUP_URL))});
    QVERIFY(fixture.errors.isEmpty());
}

// Its value and text as the field holds them, and each step announced as
// the new value.
void AccessibilityTest::PortIsReadAsASpinBox() {
    FormFixture fixture;
    QVERIFY(Shown(fixture));
    auto* port = fixture.Find<TSpinEdit>(QStringLiteral("ProxyPort"));
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(port);
    QAccessibleValueInterface* value = iface->valueInterface();
    QAccessibleTextInterface* text = iface->textInterface();
    QVERIFY(value != nullptr);
    QVERIFY(text != nullptr);
    QCOMPARE(value->currentValue().toInt(), 8080);
    QCOMPARE(text->text(0, text->characterCount()), QStringLiteral("8080"));
    QCOMPARE(iface->childCount(), 2);
    g_updates.clear();
    QTest::mouseClick(port->UpButton(), Qt::LeftButton);
    QCOMPARE(port->text(), QStringLiteral("8081"));
    QCOMPARE(value->currentValue().toInt(), 8081);
    const bool announced = std::any_of(g_updates.begin(), g_updates.end(), [&](const Update& u) {
        return u.object == port && u.type == QAccessible::ValueChanged &&
               u.texts.contains(QStringLiteral("8081"));
    });
    QVERIFY(announced);
    value->setCurrentValue(-5);
    QCOMPARE(port->text(), QStringLiteral("-5"));
}

// The recorder stands where the platform's bridge would: the window's own
// filter, installed with the first window, hands it what it lets through.
int main(int argc, char** argv) {
    QAccessible::installUpdateHandler(Record);
    QApplication application(argc, argv);
    AccessibilityTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Accessibility.moc"
