// Start-up and send runs through the real window against a loopback
// gateway: the result-code table at creation, a whole send, the window at
// work while a request waits, and fields that code page 950 cannot carry.

#include "FormFixture.h"
#include "app/TBitBtn.h"
#include "sending/net/NetworkDialing.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/TestCertificates.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>
#include <functional>

using namespace httpsms;

Q_DECLARE_METATYPE(DialerFactory)

namespace {

// Types into the real form, presses BitBtn1 and reads what the run left behind: status bar,
// recorded pauses and errors, SMSLog.txt and the requests the LoopbackServer took in. The checks
// directly follow the press without waiting, so they rely on the whole run taking place inside
// that one call. Whatever has to happen in mid-run is therefore arranged beforehand, either with
// WhenReady, which works through the event loop, or with the fixture's duringPause hook, which
// works at a pause. In the send tests the server is constructed before the fixture, because its
// address goes into the exchange settings. Log bytes are decoded from code page 950 before they
// are compared.
QString Shown(const Text& bytes) {
    return QString::fromStdU16String(DecodeCodePage950(bytes));
}

// The 20-second timeouts lie far above what a loopback exchange needs, so a run against a silent
// server ends through the test's cancel and not through a timeout, which would log another error.
// The server must exist already, since it supplies the address.
ExchangeSettings LoopbackSettings(const LoopbackServer& server) {
    ExchangeSettings settings;
    settings.sendAddress = server.Url("/api/send");
    settings.idleSlice = std::chrono::milliseconds(1);
    settings.connectSlice = std::chrono::milliseconds(1);
    settings.readTimeout = std::chrono::milliseconds(20000);
    settings.connectTimeout = std::chrono::milliseconds(20000);
    return settings;
}

// Runs `action` at the first waiting point of the send run in progress at
// which `ready` holds, re-arming itself until then; gives up once no run is
// in progress, so that it never outlives the test.
void WhenReady(const TForm1& form, std::function<bool()> ready, std::function<void()> action) {
    // The zero timer fires when the event loop next runs, long after the parameters are gone,
    // hence the copies of both functions. The form is held by reference and has to outlive the
    // run. Each round queues just one more timer, so the wait polls without nesting.
    QTimer::singleShot(0, [&form, ready, action] {
        // Arm the helper directly before the press: if the event loop ran before the send had
        // started, this check would find no run and drop the action. The tests keep an "acted"
        // flag to notice that.
        if (!form.SendRunInProgress()) {
            return;
        }
        if (ready()) {
            action();
        } else {
            WhenReady(form, ready, action);
        }
    });
}

// A non-empty list is not enough. M is the last field of the body, after CID, CPW and N, so
// finding it shows that the request has arrived beyond its header and its recipient. Only the
// first request is looked at.
bool RequestArrived(const LoopbackServer& server) {
    const std::vector<Text> requests = server.Requests();
    return !requests.empty() && requests.front().find("&M=") != Text::npos;
}

// Typing adds to what a field holds, so the account fields must still be empty here. Recipients
// are set in one go, one number to a line: "0911\n0922" makes two. The message is left at its
// default text, which the whole-send test expects in the request.
void Fill(FormFixture& fixture, const QString& recipients) {
    QTest::keyClicks(fixture.Find<QLineEdit>(QStringLiteral("SMSUser")), QStringLiteral("user1"));
    QTest::keyClicks(fixture.Find<QLineEdit>(QStringLiteral("SMSPwd")), QStringLiteral("fakepw"));
    fixture.Find<QPlainTextEdit>(QStringLiteral("SendToNo"))->setPlainText(recipients);
}

QString StatusLine(const FormFixture& fixture) {
    return fixture.Find<QStatusBar>(QStringLiteral("StatusBar1"))->currentMessage();
}

// The status bar's text at each of its paints.
class PaintRecorder : public QObject {
  public:
    // The bar is watched, not owned. Declared after the fixture, a recorder is destroyed first,
    // and Qt drops an event filter together with its object.
    explicit PaintRecorder(QStatusBar* bar) : m_bar(bar) { bar->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter sees the event before the bar does, so the message read here is the one this
        // paint is about to draw.
        if (watched == m_bar && event->type() == QEvent::Paint) {
            painted.append(m_bar->currentMessage());
        }
        // Returning true would swallow the event and the bar would not be painted at all.
        return false;
    }
    // Oldest first, with a repeated entry when the same message is painted twice; the tests look
    // at the last one.
    QStringList painted;

  private:
    QStatusBar* m_bar;
};

} // namespace

class StartAndSendTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("Httpsms")); }
    void ResultCodesLoadAtCreation();
    void MissingResultCodesAreShownBeforeTheWindowOpens();
    void WholeSendThroughTheWindow_data();
    void WholeSendThroughTheWindow();
    void HttpsSendThroughTheWindow_data();
    void HttpsSendThroughTheWindow();
    void EveryResultIsPaintedBeforeItsPause();
    void ExampleTableNamesEveryFailedExchange();
    void WindowWorksWhileARequestWaitsAndACloseCancelsTheRun();
    void CloseDuringThePauseSendsNothingMore();
    void FieldsCodePage950CannotCarryRefuseTheSend_data();
    void FieldsCodePage950CannotCarryRefuseTheSend();
};

void StartAndSendTest::ResultCodesLoadAtCreation() {
    FormFixture fixture;
    QVERIFY(fixture.errors.isEmpty());
    // The form has not been shown yet, so the table must have been read during creation. Memo1
    // hands out code page 950 bytes, which is why the expected text is converted too.
    QCOMPARE(fixture.form->Memo1.FindResultText("-1"), Cp950(QStringLiteral("帳號錯誤")));
}

void StartAndSendTest::MissingResultCodesAreShownBeforeTheWindowOpens() {
    FormFixture fixture({.withResultCodes = false, .exchange = {}});
    QCOMPARE(fixture.errors, QStringList{QStringLiteral("Cannot open file ErrCode.txt.")});
    QCOMPARE(fixture.captions, QStringList{QStringLiteral("Httpsms")});
    // Recorded at the moment of the error: the window was not visible yet, so the failure was
    // reported during creation.
    QCOMPARE(fixture.visibleWhenShown, std::vector<bool>{false});
    QVERIFY(fixture.Show());
    // With no file loaded, Memo1 still holds its single initial line. The message default and the
    // focus checked next show that the window opens normally in spite of the error.
    QCOMPARE(fixture.form->Memo1.LineCount(), std::size_t{1});
    QCOMPARE(fixture.form->Memo1.Line(0), std::string_view("Memo1"));
    QCOMPARE(fixture.Find<QPlainTextEdit>(QStringLiteral("SendMsg"))->toPlainText(),
             QStringLiteral("測試藉由KorvaneHTTP\n發手機簡訊\n"));
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("BitBtn1"));
}

// The window's own dialer loads the network module; this program links the
// network too, as the command line does, and a window given that dialer
// sends alike.
void StartAndSendTest::WholeSendThroughTheWindow_data() {
    QTest::addColumn<DialerFactory>("dialer");
    QTest::newRow("through the module") << DialerFactory(MakeModuleDialer);
    QTest::newRow("network linked in") << DialerFactory(MakeNetworkDialer);
}

void StartAndSendTest::WholeSendThroughTheWindow() {
    QFETCH(DialerFactory, dialer);
    LoopbackServer server({ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK")});
    FormFixture fixture({.exchange = LoopbackSettings(server), .dialer = dialer});
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0912345678"));
    QTest::mouseClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::LeftButton);

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(StatusLine(fixture), QStringLiteral("傳送成功"));
    QCOMPARE(fixture.pauses,
             std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
    QCOMPARE(Shown(ReadFileBytes(fixture.Directory() / "SMSLog.txt")),
             QStringLiteral("2026/12/22 14:05:09; 傳送給 : 0912345678 ; 結果 : 傳送成功\r\n"));
    const std::vector<Text> requests = server.Requests();
    QCOMPARE(requests.size(), std::size_t{1});
    // The body carries the fake password; compared without printing it.
    const Text body = requests.front().substr(requests.front().find("\r\n\r\n") + 4);
    const Text expected =
        "CID=user1&CPW=fakepw&N=0912345678&M="
        "%B4%FA%B8%D5%C2%C7%A5%D1KorvaneHTTP%0D%0A%B5o%A4%E2%BE%F7%C2%B2%B0T%0D%0A";
    QVERIFY2(body == expected, "request body differs");
}

// The window's sockets and TLS come from the module it loads at the first
// send; a reply cut short without close_notify is named in OpenSSL's words
// as anywhere else.
void StartAndSendTest::HttpsSendThroughTheWindow_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("closeNotify");
    QTest::addColumn<QString>("logged");
    QTest::newRow("complete reply")
        << "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK" << true << "傳送成功";
    // Without Content-Length only the end of the connection ends the body, so a missing
    // close_notify cannot be told from a truncated reply. In the first row the length settles it.
    QTest::newRow("cut short") << "HTTP/1.1 200 OK\r\n\r\n0" << false
                               << "TLS error: Unexpected eof while reading.";
}

void StartAndSendTest::HttpsSendThroughTheWindow() {
    QFETCH(QString, reply);
    QFETCH(bool, closeNotify);
    QFETCH(QString, logged);
    // Static, so that both rows use one set of certificates, made when the first row gets here.
    static const TestCertificates certificates;
    LoopbackServer server(
        certificates.Good(),
        {ScriptedExchange(reply.toStdString(),
                          closeNotify ? AfterSend::Close : AfterSend::CloseWithoutNotify)});
    ExchangeSettings settings = LoopbackSettings(server);
    settings.trustedCertificates = certificates.TrustedPem();
    FormFixture fixture({.exchange = settings});
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0912345678"));
    QTest::mouseClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::LeftButton);

    // Holds for the cut reply too: a failed exchange goes to the log, not to the error display.
    QVERIFY(fixture.errors.isEmpty());
    const QString log = Shown(ReadFileBytes(fixture.Directory() / "SMSLog.txt"));
    QVERIFY2(log.contains(logged), qPrintable(log));
    // Shows that the exchange really ran over TLS, and over one connection.
    QCOMPARE(server.TlsConnections().size(), std::size_t{1});
    QVERIFY(server.TlsConnections().front().handshakeDone);
}

// The pause is a plain wait: a result the status bar has not painted by then
// stays unseen until the next recipient's notice replaces it.
void StartAndSendTest::EveryResultIsPaintedBeforeItsPause() {
    // The status texts come from the result table by the code before the colon: "-1:No" shows the
    // table's text for -1, not the gateway's "No".
    LoopbackServer server({ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK"),
                           ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n-1:No")});
    FormFixture fixture({.exchange = LoopbackSettings(server)});
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0911\n0922"));
    PaintRecorder recorder(fixture.Find<QStatusBar>(QStringLiteral("StatusBar1")));
    QStringList lastPaintedAtPause;
    // Takes the last text painted, not the bar's current message, which changes as soon as it is
    // set and would hide a missing repaint. An empty record yields an empty string, which fails
    // the comparison below.
    fixture.duringPause = [&] {
        lastPaintedAtPause.append(recorder.painted.isEmpty() ? QString() : recorder.painted.last());
    };
    QTest::mouseClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::LeftButton);

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(lastPaintedAtPause,
             (QStringList{QStringLiteral("傳送成功"), QStringLiteral("帳號錯誤")}));
}

// A failed exchange leaves the reply code empty; the shipped table's "="
// line gives it a text, so a failure never leaves the status line blank.
void StartAndSendTest::ExampleTableNamesEveryFailedExchange() {
    LoopbackServer server(
        {ScriptedExchange("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")});
    FormFixture fixture({.exchange = LoopbackSettings(server)}, HTTPSMS_EXAMPLE_TABLE);
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0912345678"));
    QTest::mouseClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::LeftButton);

    QVERIFY(fixture.errors.isEmpty());
    QCOMPARE(StatusLine(fixture),
             QStringLiteral("傳送結果不明或失敗，請詳見 SMSLog.txt 再決定是否重送"));
    QVERIFY(Shown(ReadFileBytes(fixture.Directory() / "SMSLog.txt"))
                .endsWith(QStringLiteral(
                    "; 結果 : 傳送結果不明或失敗，請詳見 SMSLog.txt 再決定是否重送\r\n")));
}

void StartAndSendTest::WindowWorksWhileARequestWaitsAndACloseCancelsTheRun() {
    ScriptedExchange silent;
    silent.after = AfterSend::StaySilent;
    LoopbackServer server({silent});
    FormFixture fixture({.exchange = LoopbackSettings(server)});
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0911\n0922"));
    auto* sendButton = fixture.Find<TBitBtn>(QStringLiteral("BitBtn1"));
    auto* proxyUser = fixture.Find<QLineEdit>(QStringLiteral("ProxyUser"));

    bool acted = false;
    bool runningThen = false;
    QString statusThen;
    WhenReady(
        *fixture.form, [&] { return RequestArrived(server); },
        [&] {
            acted = true;
            runningThen = fixture.form->SendRunInProgress();
            statusThen = StatusLine(fixture);
            QTest::keyClicks(proxyUser, QStringLiteral("typed"));
            QTest::mouseClick(sendButton, Qt::LeftButton);
            QTest::keyClick(proxyUser, Qt::Key_X, Qt::AltModifier);
        });
    QTest::keyClick(sendButton, Qt::Key_Space);

    QVERIFY(acted);
    QVERIFY(runningThen);
    QCOMPARE(statusThen, QStringLiteral("傳送給 : 0911 中..."));
    QCOMPARE(proxyUser->text(), QStringLiteral("typed"));
    QCOMPARE(server.ConnectionCount(), std::size_t{1});
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(fixture.pauses.empty());
    QCOMPARE(Shown(ReadFileBytes(fixture.Directory() / "SMSLog.txt")),
             QStringLiteral("2026/12/22 14:05:09; 錯誤發生 : Socket Error # 10004\r\n"
                            "Interrupted system call. - 閘道可能已收到此簡訊，重送前請先確認\r\n"
                            "2026/12/22 14:05:09; 傳送給 : 0911 ; 結果 : \r\n"));
    QVERIFY(!fixture.form->SendRunInProgress());
    QVERIFY(!fixture.form->isVisible());
}

// The close arrives while the window processes nothing; it is seen before the
// next request, so the gateway gets no further message and the log tells no
// failure that did not happen.
void StartAndSendTest::CloseDuringThePauseSendsNothingMore() {
    // Scripted for a second request that must not come; if it did, the connection count would be
    // 2.
    ScriptedExchange silent;
    silent.after = AfterSend::StaySilent;
    LoopbackServer server(
        {ScriptedExchange("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK"), silent});
    FormFixture fixture({.exchange = LoopbackSettings(server)});
    QVERIFY(fixture.Show());
    Fill(fixture, QStringLiteral("0911\n0922"));
    fixture.duringPause = [&fixture] {
        // Queued, so the close waits in the event queue until the run next processes events. A
        // direct call would close the window inside the hook and test something else.
        QMetaObject::invokeMethod(fixture.form.get(), &QWidget::close, Qt::QueuedConnection);
    };
    QTest::keyClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::Key_Space);

    QCOMPARE(server.ConnectionCount(), std::size_t{1});
    QCOMPARE(fixture.pauses.size(), std::size_t{1});
    QCOMPARE(Shown(ReadFileBytes(fixture.Directory() / "SMSLog.txt")),
             QStringLiteral("2026/12/22 14:05:09; 傳送給 : 0911 ; 結果 : 傳送成功\r\n"));
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(!fixture.form->SendRunInProgress());
    QVERIFY(!fixture.form->isVisible());
}

// clang-format off
void StartAndSendTest::FieldsCodePage950CannotCarryRefuseTheSend_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // The message names the character that does not fit, not the first one of the field: 笑 is in
    // the code page, the emoji is not. Its surrogate pair is named as one code point, U+1F600.
    QTest::newRow("message") << "SendMsg" << "笑😀"
                             << "「發送簡訊」含有碼頁 950 (Big5) 無法表示的字元 U+1F600.";
    QTest::newRow("recipients") << "SendToNo" << "0912é"
                                << "「發送到手機號碼」含有碼頁 950 (Big5) 無法表示的字元 U+00E9.";
    QTest::newRow("user name") << "SMSUser" << "ü"
                               << "「Korvane使用者名稱」含有碼頁 950 (Big5) 無法表示的字元 U+00FC.";
    // The two password rows expect no code point, which would put a piece of the password on the
    // screen.
    QTest::newRow("password") << "SMSPwd" << "pwé"
                              << "「Korvane使用者密碼」含有碼頁 950 (Big5) 無法表示的字元.";
    QTest::newRow("proxy host") << "ProxyHost" << "ĥost"
                                << "「Proxy 主機」含有碼頁 950 (Big5) 無法表示的字元 U+0125.";
    QTest::newRow("proxy password") << "ProxyPwd" << "é"
                                    << "「Proxy Password」含有碼頁 950 (Big5) 無法表示的字元.";
}
// clang-format on

void StartAndSendTest::FieldsCodePage950CannotCarryRefuseTheSend() {
    QFETCH(QString, field);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    LoopbackServer server;
    FormFixture fixture({.exchange = LoopbackSettings(server)});
    QVERIFY(fixture.Show());
    // All fields get valid values first and then one is overwritten, so the refusal can only be
    // due to the field of the row.
    Fill(fixture, QStringLiteral("0912345678"));
    // The proxy is the loopback server itself, so a request sent that way would be counted too.
    fixture.Find<QLineEdit>(QStringLiteral("ProxyHost"))->setText(QStringLiteral("127.0.0.1"));
    fixture.Find<QLineEdit>(QStringLiteral("ProxyPort"))->setText(QString::number(server.Port()));
    // The two memos are found as QPlainTextEdit; for the other fields the lookup gives null and
    // the line edit is used.
    if (auto* memo = fixture.Find<QPlainTextEdit>(field)) {
        memo->setPlainText(text);
    } else {
        fixture.Find<QLineEdit>(field)->setText(text);
    }
    QTest::keyClick(fixture.Find<TBitBtn>(QStringLiteral("BitBtn1")), Qt::Key_Return);

    QCOMPARE(fixture.errors, QStringList{shown});
    // The refusal comes before anything else happens: no connection, no log file, no list entry
    // and no status text.
    QCOMPARE(server.ConnectionCount(), std::size_t{0});
    QVERIFY(!std::filesystem::exists(fixture.Directory() / "SMSLog.txt"));
    QVERIFY(fixture.form->LogList.Entries().empty());
    QCOMPARE(StatusLine(fixture), QString());
}

QTEST_MAIN(StartAndSendTest)
#include "test_StartAndSend.moc"
