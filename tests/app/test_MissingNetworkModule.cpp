// A window whose network module cannot be found: this program is built
// without the path that leads to it. A send then fails for each number in
// the module loader's words, in the log like any failed exchange, and the
// window stays at work.

#include "FormFixture.h"
#include "app/TBitBtn.h"
#include "tests/support/LoopbackServer.h"

#include <QLineEdit>
#include <QPlainTextEdit>

using namespace httpsms;

class MissingNetworkModuleTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Httpsms")); }
    void EveryNumberFailsAndNothingIsSent();
};

void MissingNetworkModuleTest::EveryNumberFailsAndNothingIsSent() {
    LoopbackServer server({ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK")});
    ExchangeSettings settings;
    settings.sendAddress = server.Url("/api/send");
    FormFixture fixture({.exchange = settings});
    QVERIFY(fixture.Show());
    QTest::keyClicks(fixture.Find<QLineEdit>(QStringLiteral("SMSUser")), QStringLiteral("user1"));
    QTest::keyClicks(fixture.Find<QLineEdit>(QStringLiteral("SMSPwd")), QStringLiteral("fakepw"));
    fixture.Find<QPlainTextEdit>(QStringLiteral("SendToNo"))
        ->setPlainText(QStringLiteral("0911\n0922"));
    auto* sendButton = fixture.Find<TBitBtn>(QStringLiteral("BitBtn1"));

    for (int run = 0; run < 2; ++run) {
        QTest::mouseClick(sendButton, Qt::LeftButton);
        QVERIFY(fixture.errors.isEmpty());
    }
    QCOMPARE(server.ConnectionCount(), std::size_t{0});
    const QString log = QString::fromStdU16String(
        DecodeCodePage950(ReadFileBytes(fixture.Directory() / "SMSLog.txt")));
    QCOMPARE(log.count(QStringLiteral("Cannot load httpsms-network.so: ")), 4);
    QVERIFY2(log.contains(QStringLiteral("傳送給 : 0911 ;")), qPrintable(log));
    QVERIFY2(log.contains(QStringLiteral("傳送給 : 0922 ;")), qPrintable(log));
    QVERIFY(sendButton->isEnabled());
}

QTEST_MAIN(MissingNetworkModuleTest)
#include "test_MissingNetworkModule.moc"
