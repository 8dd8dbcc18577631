#pragma once
// Unit SMS: the program's one window, TForm1, with its controls under their
// design names and its three handlers. The window only shows and reads; the
// send run, the exchange and the result codes do the work.

#include "app/NetworkModule.h"
#include "sending/ActivityLog.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QStatusBar;

namespace httpsms {

class TBitBtn;
class TLabeledEdit;
class TSpinEdit;

// What the window hands its exchange and its send runs. Tests shorten the
// limits and the pause, and point the working directory (where "ErrCode.txt"
// is read and "SMSLog.txt" written) at a scratch folder. The run's status
// callback and its processEvents are the window's own (its status line and
// its event loop) and replace whatever is given here.
struct FormSeams {
    ExchangeSettings exchange;
    // The window's start-up needs no network: its dialer loads it at the
    // first send.
    DialerFactory dialer = MakeModuleDialer;
    SendRunSeams run;
};

class TForm1 : public QWidget {
    Q_OBJECT

  public:
    explicit TForm1(FormSeams seams = {}, QWidget* parent = nullptr);
    ~TForm1() override;

    // Loads the result-code table; a failure is shown and start-up goes on.
    void FormCreate();
    // One send run over the fields; ignored while a run is in progress.
    void BitBtn1Click();
    // Opens the sign-up page in the desktop's browser; the outcome is not
    // looked at.
    void Label2Click();

    bool SendRunInProgress() const { return m_run.InProgress(); }

    QWidget* Panel1;
    QStatusBar* StatusBar1;
    QLabel* Label1;
    QLabel* Label2;
    TBitBtn* BitBtn1;
    TBitBtn* BitBtn2;
    QLabel* Label5;
    QPlainTextEdit* SendToNo;
    QLabel* Label6;
    QPlainTextEdit* SendMsg;
    TLabeledEdit* SMSUser;
    TLabeledEdit* SMSPwd;
    GatewayExchange IdHTTP1;
    QGroupBox* GroupBox1;
    TLabeledEdit* ProxyHost;
    TSpinEdit* ProxyPort;
    QLabel* Label3;
    TLabeledEdit* ProxyUser;
    TLabeledEdit* ProxyPwd;
    // The activity log, never shown; it lasts as long as the window.
    ActivityLog LogList;
    QLabel* Label4;
    // The result-code table, never shown; "Memo1" until "ErrCode.txt" loads.
    ResultCodes Memo1;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateWindowFrame();
    void CreateRecipientControls();
    void CreateAccountControls();
    void CreateProxyControls();
    void CreateCommandPanel();
    void SetTabOrder();
    void ShowStatus(const Text& status);
    void CentreOnScreen();
    // Processes the window's pending events while a request waits and
    // before each request.
    void IdAntiFreeze1();
    // The seams given, with the window's status line and event processing.
    SendRunSeams WithWindowCallbacks(SendRunSeams seams);

    SendRunSeams m_runSeams;
    // One run for the window's life: a second send command while it is in
    // progress is ignored by the run itself.
    SendRun m_run;
    bool m_closeRequested = false;
    bool m_shownBefore = false;
};

} // namespace httpsms
