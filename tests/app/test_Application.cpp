// The application object: a failure that escapes an event handler is shown
// by the error display and the program goes on dispatching; the icon it
// gives the window is the package's at every size.

#include "FormFixture.h"
#include "app/ErrorDisplay.h"
#include "app/TApplication.h"
#include "sending/BuildSettings.h"
#include "sending/Failure.h"

#include <QImage>
#include <QTest>
#include <algorithm>
#include <new>

using namespace httpsms;

namespace {

// Fails in its event handler the way a handler of the window could.
class FailingReceiver : public QObject {
  public:
    enum class Kind { Failure, BadAlloc, None };
    explicit FailingReceiver(Kind kind) : m_kind(kind) {}
    bool handled = false;

  protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User) {
            return QObject::event(event);
        }
        handled = true;
        if (m_kind == Kind::Failure) {
            throw Failure::Socket(10061);
        }
        if (m_kind == Kind::BadAlloc) {
            throw std::bad_alloc();
        }
        return true;
    }

  private:
    Kind m_kind;
};

} // namespace

class ApplicationTest : public QObject {
    Q_OBJECT

  private slots:
    void FailuresLeavingAHandlerAreShownAndDispatchGoesOn_data();
    void FailuresLeavingAHandlerAreShownAndDispatchGoesOn();
    void WindowShowsThePackagesIconAtEverySize();
};

// clang-format off
void ApplicationTest::FailuresLeavingAHandlerAreShownAndDispatchGoesOn_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("failure") << int(FailingReceiver::Kind::Failure)
                             << QStringList{"Socket Error # 10061\r\nConnection refused."};
    QTest::newRow("other exception") << int(FailingReceiver::Kind::BadAlloc)
                                     << QStringList{"std::bad_alloc."};
    QTest::newRow("no failure") << int(FailingReceiver::Kind::None) << QStringList{};
}
// clang-format on

void ApplicationTest::FailuresLeavingAHandlerAreShownAndDispatchGoesOn() {
    QFETCH(int, kind);
    QFETCH(QStringList, shown);
    QStringList errors;
    ErrorDisplay::SetHook([&errors](const QString&, const QString& text) { errors.append(text); });
    FailingReceiver failing(static_cast<FailingReceiver::Kind>(kind));
    FailingReceiver after(FailingReceiver::Kind::None);
    QCoreApplication::postEvent(&failing, new QEvent(QEvent::User));
    QCoreApplication::postEvent(&after, new QEvent(QEvent::User));
    QCoreApplication::sendPostedEvents();
    ErrorDisplay::SetHook({});
    QVERIFY(failing.handled);
    QVERIFY(after.handled);
    QCOMPARE(errors, shown);
}

// The title bar and the task bar take the window's icon, the menu the
// installed one: the same picture at each size the package installs.
void ApplicationTest::WindowShowsThePackagesIconAtEverySize() {
    FormFixture fixture;
    const QIcon shown = fixture.form->windowIcon();
    const QList<int> sides{16, 22, 24, 32, 48, 64, 128, 256};
    QList<QSize> sizes;
    for (const int side : sides) {
        sizes.append(QSize(side, side));
    }
    QList<QSize> available = shown.availableSizes();
    std::sort(available.begin(), available.end(),
              [](const QSize& a, const QSize& b) { return a.width() < b.width(); });
    QCOMPARE(available, sizes);
    for (const QSize& size : sizes) {
        const QString installed =
            QStringLiteral(HTTPSMS_ICON_DIR "/%1x%1/" HTTPSMS_APP_ID ".png").arg(size.width());
        const QImage expected(installed);
        QVERIFY2(!expected.isNull(), qPrintable(installed));
        QCOMPARE(shown.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied),
                 expected.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    }
}

int main(int argc, char** argv) {
    TApplication application(argc, argv);
    ApplicationTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_Application.moc"
