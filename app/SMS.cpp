#include "app/SMS.h"

#include "app/ErrorDisplay.h"
#include "app/InstalledFamilies.h"
#include "app/TBitBtn.h"
#include "app/TLabeledEdit.h"
#include "app/TSpinEdit.h"
#include "app/WindowAccessibility.h"
#include "app/WindowFields.h"
#include "sending/BuildSettings.h"
#include "sending/CodePage.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>
#include <algorithm>
#include <utility>

namespace httpsms {

namespace {

constexpr int kClientWidth = 440;
constexpr int kClientHeight = 263;

QFont WindowFont() {
    QFont font(QStringLiteral("新細明體"));
    font.setFamilies(
        InstalledFamilies({QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")}));
    // A size in pixels, not points, keeps the text in step with the fixed pixel coordinates
    // whatever the screen's resolution.
    font.setPixelSize(13);
    return font;
}

// A condensed sans stands in for "MS Sans Serif" where that face is missing:
// the wider faces push the address under the send button.
QFont LinkFont() {
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setFamilies(InstalledFamilies(
        {QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed")}));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    font.setUnderline(true);
    return font;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    PlaceLabel(label, left, top);
    return label;
}

// Tab moves on to the next control instead of typing a tab character, so the memos take part in
// the tab order.
QPlainTextEdit* MakeMemo(const QString& name, QWidget* parent, QRect geometry) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setGeometry(geometry);
    memo->setTabChangesFocus(true);
    memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    return memo;
}

// The geometry is that of the edit alone; its label goes above it, so the caller must leave 16
// pixels free there.
TLabeledEdit* MakeEdit(const QString& name, const QString& label, QWidget* parent, QRect geometry) {
    auto* edit = new TLabeledEdit(name, label, parent);
    edit->Place(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    return edit;
}

void MaskAsPassword(QLineEdit* edit) {
    // The style sheet replaces the style's own password character with 42, the code of "*".
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
}

} // namespace

TForm1::TForm1(FormSeams seams, QWidget* parent)
    : QWidget(parent), IdHTTP1(seams.exchange, seams.dialer(seams.exchange)),
      m_runSeams(WithWindowCallbacks(std::move(seams.run))),
      m_run(IdHTTP1, Memo1, LogList, m_runSeams) {
    IdHTTP1.SetIdleHook([this] { IdAntiFreeze1(); });
    InstallWindowAccessibility();
    CreateWindowFrame();
    CreateCommandPanel();
    CreateRecipientControls();
    CreateAccountControls();
    CreateProxyControls();
    Label4 = MakeLabel(QStringLiteral("Label4"), QStringLiteral("Event Log :"), this, 12, 201);
    Label4->hide();
    SetTabOrder();
    BitBtn1->setFocus(Qt::OtherFocusReason);
    FormCreate();
}

TForm1::~TForm1() = default;

void TForm1::CreateWindowFrame() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("HTTP 手機簡訊"));
    // CustomizeWindowHint drops the default title bar buttons, so only what is listed appears: a
    // title, a system menu and a close button, with no minimise or maximise.
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientWidth, kClientHeight);
    setFont(WindowFont());
    setBackgroundRole(QPalette::Button);
    setAutoFillBackground(true);
}

void TForm1::CreateRecipientControls() {
    Label5 = MakeLabel(QStringLiteral("Label5"), QStringLiteral("發送到手機號碼 :"), this, 222, 6);
    SendToNo = MakeMemo(QStringLiteral("SendToNo"), this, {222, 24, 211, 43});
    SendToNo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    SendToNo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Label5->setBuddy(SendToNo);
    Label6 = MakeLabel(QStringLiteral("Label6"), QStringLiteral("發送簡訊 :"), this, 222, 72);
    SendMsg = MakeMemo(QStringLiteral("SendMsg"), this, {222, 90, 211, 112});
    SendMsg->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SendMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    SendMsg->setPlainText(QStringLiteral("測試藉由KorvaneHTTP\n發手機簡訊\n"));
    Label6->setBuddy(SendMsg);
}

void TForm1::CreateAccountControls() {
    SMSUser = MakeEdit(QStringLiteral("SMSUser"), QStringLiteral("Korvane使用者名稱 :"), this,
                       {12, 21, 199, 21});
    SMSPwd = MakeEdit(QStringLiteral("SMSPwd"), QStringLiteral("Korvane使用者密碼 :"), this,
                      {12, 66, 199, 21});
    MaskAsPassword(SMSPwd);
}

void TForm1::CreateProxyControls() {
    GroupBox1 = new QGroupBox(QStringLiteral("Proxy 設定 :"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(9, 96, 205, 106);
    ProxyHost = MakeEdit(QStringLiteral("ProxyHost"), QStringLiteral("主機 :"), GroupBox1,
                         {18, 33, 88, 21});
    Label3 = MakeLabel(QStringLiteral("Label3"), QStringLiteral("Port :"), GroupBox1, 18, 57);
    ProxyPort = new TSpinEdit(GroupBox1);
    ProxyPort->setObjectName(QStringLiteral("ProxyPort"));
    ProxyPort->setGeometry(18, 72, 88, 22);
    ProxyPort->SetValue(8080);
    Label3->setBuddy(ProxyPort);
    ProxyUser = MakeEdit(QStringLiteral("ProxyUser"), QStringLiteral("UserName"), GroupBox1,
                         {111, 33, 85, 21});
    ProxyPwd = MakeEdit(QStringLiteral("ProxyPwd"), QStringLiteral("Password"), GroupBox1,
                        {111, 72, 85, 21});
    MaskAsPassword(ProxyPwd);
    for (TLabeledEdit* edit : {SMSUser, SMSPwd, ProxyHost, ProxyUser, ProxyPwd}) {
        connect(edit, &TLabeledEdit::DefaultCommandRequested, BitBtn1, &TBitBtn::click);
    }
}

void TForm1::CreateCommandPanel() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 203, kClientWidth, 41);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setGeometry(0, 244, kClientWidth, 19);
    StatusBar1->setSizeGripEnabled(false);
    QFont statusFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    statusFont.setResolveMask(QFont::AllPropertiesResolved);
    StatusBar1->setFont(statusFont);
    Label1 =
        MakeLabel(QStringLiteral("Label1"), QStringLiteral("申請使用Korvane :"), Panel1, 18, 15);
    Label2 = new QLabel(QStringLiteral(HTTPSMS_SIGNUP_URL), Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(LinkFont());
    QPalette linkColours = Label2->palette();
    linkColours.setColor(QPalette::Link, Qt::blue);
    Label2->setPalette(linkColours);
    Label2->setForegroundRole(QPalette::Link);
    Label2->move(144, 15);
    Label2->resize(Label2->sizeHint());
    Label2->installEventFilter(this);
    PresentAsLink(Label2);
    connect(Label2, &QLabel::linkActivated, this, &TForm1::Label2Click);
    BitBtn1 = new TBitBtn(QStringLiteral("BitBtn1"), QStringLiteral("&S 送出"),
                          QIcon(QStringLiteral(":/httpsms/check.png")), Panel1);
    BitBtn1->setGeometry(270, 9, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &TBitBtn::clicked, this, &TForm1::BitBtn1Click);
    BitBtn2 = new TBitBtn(QStringLiteral("BitBtn2"), QStringLiteral("&X 退離"),
                          QIcon(QStringLiteral(":/httpsms/door.png")), Panel1);
    BitBtn2->setGeometry(351, 9, 75, 25);
    connect(BitBtn2, &TBitBtn::clicked, this, &TForm1::close);
}

void TForm1::SetTabOrder() {
    const QList<QWidget*> order{BitBtn1, BitBtn2,   SendToNo,  SendMsg,   SMSUser,
                                SMSPwd,  ProxyHost, ProxyPort, ProxyUser, ProxyPwd};
    // Each call places one control right after the one before, so the pairs must be linked from
    // first to last.
    for (qsizetype i = 1; i < order.size(); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }
}

void TForm1::FormCreate() {
    try {
        Memo1.LoadResultCodes(m_runSeams.workingDirectory);
    } catch (...) {
        // The window is not visible during construction, so the error box gets no parent.
        ErrorDisplay::ShowCurrentException(this);
    }
}

SendRunSeams TForm1::WithWindowCallbacks(SendRunSeams seams) {
    seams.showStatus = [this](const Text& status) { ShowStatus(status); };
    // A close made during the pause is seen before the next request is sent.
    seams.processEvents = [this] { IdAntiFreeze1(); };
    return seams;
}

// A second send command while a run is in progress reaches the run, which
// ignores it without reading a field.
void TForm1::BitBtn1Click() {
    WindowFields fields(
        {SMSUser, SMSPwd, SendToNo, SendMsg, ProxyHost, ProxyPort, ProxyUser, ProxyPwd});
    // Failures are caught here rather than left to TApplication::notify, so that the check for a
    // postponed close below still runs after a failed send.
    try {
        m_run.Perform(fields);
    } catch (...) {
        ErrorDisplay::ShowCurrentException(this);
    }
    // If a second click gets here while the first run is in progress, closeEvent refuses the close
    // again and the outer call does it later.
    if (m_closeRequested) {
        close();
    }
}

void TForm1::Label2Click() {
    QDesktopServices::openUrl(QUrl(QStringLiteral(HTTPSMS_SIGNUP_URL)));
}

// Painted at once, not at the next event processing: the pause after a
// result processes no events, so the result would go unseen.
void TForm1::ShowStatus(const Text& status) {
    StatusBar1->showMessage(QString::fromStdU16String(DecodeCodePage950(status)));
    StatusBar1->repaint();
}

// Can re-enter the window's handlers: a click or close waiting in the queue is dispatched from
// here, inside the run.
void TForm1::IdAntiFreeze1() {
    QCoreApplication::processEvents();
}

// A close while a run waits gives the exchange up and lets the run finish
// its clean-up (log entry, save) before the window really closes.
void TForm1::closeEvent(QCloseEvent* event) {
    if (m_run.InProgress()) {
        m_closeRequested = true;
        m_run.Cancel();
        event->ignore();
        return;
    }
    // Reached only with no run in progress.
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only the first show centres the window; a later one leaves it where the user has moved it.
    if (!m_shownBefore) {
        m_shownBefore = true;
        CentreOnScreen();
    }
}

void TForm1::CentreOnScreen() {
    const QRect screenArea = screen()->geometry();
    const QSize outer = frameGeometry().size();
    // On a 1920 by 1080 screen an outer size of 440 by 263 gives left 740 and top 408. The floor
    // of 0 keeps the title bar in reach when the window is larger than the screen, and the
    // screen's own origin is added for a second monitor.
    const int left = std::max(0, (screenArea.width() - outer.width()) / 2);
    const int top = std::max(0, (screenArea.height() - outer.height()) / 2);
    move(screenArea.x() + left, screenArea.y() + top);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        // The label holds the mouse from press to release, so a release can come from outside it;
        // dragging off the address before letting go thus opens nothing.
        if (mouse->button() == Qt::LeftButton &&
            Label2->rect().contains(mouse->position().toPoint())) {
            Label2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace httpsms
