#include "app/SMS.h"

#include "app/ErrorDisplay.h"
#include "app/InstalledFamilies.h"
#include "app/NetworkModule.h"
#include "app/TBitBtn.h"
#include "app/TLabeledEdit.h"
#include "app/TSpinEdit.h"
#include "app/WindowAccessibility.h"
#include "app/WindowFields.h"
#include "frontend/FormDesign.h"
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

QFont WindowFont() {
    QFont font(QStringLiteral("新細明體"));
    font.setFamilies(
        InstalledFamilies({QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")}));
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

QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

bool IsLabeledEdit(design::Kind kind) {
    return kind == design::Kind::Edit || kind == design::Kind::PasswordEdit;
}

QRect GeometryOf(const design::Control& row) {
    return {row.left, row.top, row.width, row.height};
}

// The Qt widget of each kind of the design's controls, made in the form.
class ControlMaker {
  public:
    explicit ControlMaker(QWidget& form) : m_form(form) {}

    QWidget* MakeForm(const design::Control& row) {
        m_form.setObjectName(FromUtf8(row.name));
        m_form.setWindowTitle(FromUtf8(row.text));
        m_form.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint |
                              Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                              Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        m_form.setFixedSize(row.width, row.height);
        m_form.setFont(WindowFont());
        m_form.setBackgroundRole(QPalette::Button);
        m_form.setAutoFillBackground(true);
        return &m_form;
    }

    QWidget* MakePanel(const design::Control& row) {
        return Placed(new QWidget(ParentOf(row)), row);
    }

    QWidget* MakeStatusBar(const design::Control& row) {
        auto* bar = Placed(new QStatusBar(ParentOf(row)), row);
        bar->setSizeGripEnabled(false);
        QFont statusFont = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        statusFont.setResolveMask(QFont::AllPropertiesResolved);
        bar->setFont(statusFont);
        return bar;
    }

    // An edit's label is the edit's own (TLabeledEdit), made with it.
    QWidget* MakeLabel(const design::Control& row) {
        if (!row.labels.empty() && IsLabeledEdit(design::ControlNamed(row.labels).kind)) {
            return nullptr;
        }
        auto* label = new QLabel(FromUtf8(row.text), ParentOf(row));
        label->setObjectName(FromUtf8(row.name));
        PlaceLabel(label, row.left, row.top);
        return label;
    }

    QWidget* MakeLink(const design::Control& row) {
        auto* link = new QLabel(FromUtf8(row.text), ParentOf(row));
        link->setObjectName(FromUtf8(row.name));
        link->setFont(LinkFont());
        QPalette linkColours = link->palette();
        linkColours.setColor(QPalette::Link, Qt::blue);
        link->setPalette(linkColours);
        link->setForegroundRole(QPalette::Link);
        link->move(row.left, row.top);
        link->resize(link->sizeHint());
        PresentAsLink(link);
        return link;
    }

    QWidget* MakeButton(const design::Control& row) {
        const QString picture = QStringLiteral(":/httpsms/%1.png").arg(FromUtf8(row.picture));
        auto* button =
            new TBitBtn(FromUtf8(row.name), FromUtf8(row.text), QIcon(picture), ParentOf(row));
        button->setGeometry(GeometryOf(row));
        return button;
    }

    // The design's line breaks are CR LF; the edit holds them as LF.
    QWidget* MakeMemo(const design::Control& row) {
        const bool scrolling = row.kind == design::Kind::ScrollingMemo;
        auto* memo = Placed(new QPlainTextEdit(ParentOf(row)), row);
        memo->setTabChangesFocus(true);
        memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        memo->setHorizontalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn
                                                     : Qt::ScrollBarAlwaysOff);
        memo->setLineWrapMode(scrolling ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
        if (!row.text.empty()) {
            memo->setPlainText(
                FromUtf8(row.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        return memo;
    }

    QWidget* MakeEdit(const design::Control& row) {
        QString label;
        for (const design::Control& each : design::kForm) {
            if (each.labels == row.name) {
                label = FromUtf8(each.text);
            }
        }
        auto* edit = new TLabeledEdit(FromUtf8(row.name), label, ParentOf(row));
        edit->Place(row.left, row.top, row.width, row.height);
        if (row.kind == design::Kind::PasswordEdit) {
            edit->setEchoMode(QLineEdit::Password);
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
        }
        return edit;
    }

    QWidget* MakeGroupBox(const design::Control& row) {
        return Placed(new QGroupBox(FromUtf8(row.text), ParentOf(row)), row);
    }

    QWidget* MakeSpinEdit(const design::Control& row) {
        auto* spinEdit = Placed(new TSpinEdit(ParentOf(row)), row);
        spinEdit->setText(FromUtf8(row.text));
        return spinEdit;
    }

  private:
    QWidget* ParentOf(const design::Control& row) const {
        return FromUtf8(row.parent) == m_form.objectName()
                   ? &m_form
                   : m_form.findChild<QWidget*>(FromUtf8(row.parent));
    }

    template <typename Widget> static Widget* Placed(Widget* widget, const design::Control& row) {
        widget->setObjectName(FromUtf8(row.name));
        widget->setGeometry(GeometryOf(row));
        return widget;
    }

    QWidget& m_form;
};

} // namespace

TForm1::TForm1(FormSeams seams, QWidget* parent)
    : QWidget(parent),
      IdHTTP1(seams.exchange, (seams.dialer ? seams.dialer : MakeModuleDialer)(seams.exchange)),
      m_form(*this, IdHTTP1, Memo1, LogList, std::move(seams.run)) {
    InstallWindowAccessibility();
    ControlMaker maker(*this);
    for (const design::Control& row : design::kForm) {
        QWidget* made = design::MakeControl(maker, row);
        if (made != nullptr && row.hidden) {
            made->hide();
        }
    }
    KeepDesignNames();
    RouteEvents();
    SetTabOrder();
    Find<QWidget>(design::kFocusAtStart)->setFocus(Qt::OtherFocusReason);
    FormCreate();
}

TForm1::~TForm1() = default;

template <typename Control> Control* TForm1::Find(std::string_view name) const {
    return findChild<Control*>(FromUtf8(name));
}

void TForm1::KeepDesignNames() {
    Panel1 = Find<QWidget>("Panel1");
    StatusBar1 = Find<QStatusBar>("StatusBar1");
    Label1 = Find<QLabel>("Label1");
    Label2 = Find<QLabel>("Label2");
    BitBtn1 = Find<TBitBtn>("BitBtn1");
    BitBtn2 = Find<TBitBtn>("BitBtn2");
    Label5 = Find<QLabel>("Label5");
    SendToNo = Find<QPlainTextEdit>("SendToNo");
    Label6 = Find<QLabel>("Label6");
    SendMsg = Find<QPlainTextEdit>("SendMsg");
    SMSUser = Find<TLabeledEdit>("SMSUser");
    SMSPwd = Find<TLabeledEdit>("SMSPwd");
    GroupBox1 = Find<QGroupBox>("GroupBox1");
    ProxyHost = Find<TLabeledEdit>("ProxyHost");
    ProxyPort = Find<TSpinEdit>("ProxyPort");
    Label3 = Find<QLabel>("Label3");
    ProxyUser = Find<TLabeledEdit>("ProxyUser");
    ProxyPwd = Find<TLabeledEdit>("ProxyPwd");
    Label4 = Find<QLabel>("Label4");
}

// A label names its field for the screen reader; an edit's own label does
// that itself.
void TForm1::RouteEvents() {
    for (const design::Control& row : design::kForm) {
        if (row.kind == design::Kind::Label && !row.labels.empty() &&
            !IsLabeledEdit(design::ControlNamed(row.labels).kind)) {
            Find<QLabel>(row.name)->setBuddy(Find<QWidget>(row.labels));
        }
    }
    Label2->installEventFilter(this);
    connect(Label2, &QLabel::linkActivated, this, &TForm1::Label2Click);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &TBitBtn::clicked, this, &TForm1::BitBtn1Click);
    connect(BitBtn2, &TBitBtn::clicked, this, &TForm1::close);
    for (TLabeledEdit* edit : findChildren<TLabeledEdit*>()) {
        connect(edit, &TLabeledEdit::DefaultCommandRequested, BitBtn1, &TBitBtn::click);
    }
}

void TForm1::SetTabOrder() {
    QWidget* previous = nullptr;
    for (const design::Control& row : design::kForm) {
        if (!design::TakesFocus(row.kind)) {
            continue;
        }
        QWidget* next = Find<QWidget>(row.name);
        if (previous != nullptr) {
            setTabOrder(previous, next);
        }
        previous = next;
    }
}

void TForm1::FormCreate() {
    m_form.FormCreate();
}

void TForm1::BitBtn1Click() {
    WindowFields fields(
        {SMSUser, SMSPwd, SendToNo, SendMsg, ProxyHost, ProxyPort, ProxyUser, ProxyPwd});
    m_form.BitBtn1Click(fields);
}

void TForm1::Label2Click() {
    QDesktopServices::openUrl(QUrl(FromUtf8(design::ControlNamed("Label2").text)));
}

void TForm1::ShowStatus(const Text& status) {
    StatusBar1->showMessage(QString::fromStdU16String(DecodeCodePage950(status)));
    StatusBar1->repaint();
}

void TForm1::ProcessEvents() {
    IdAntiFreeze1();
}

void TForm1::IdAntiFreeze1() {
    QCoreApplication::processEvents();
}

void TForm1::ShowCurrentException() {
    ErrorDisplay::ShowCurrentException(this);
}

void TForm1::Close() {
    close();
}

void TForm1::closeEvent(QCloseEvent* event) {
    if (!m_form.MayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!m_shownBefore) {
        m_shownBefore = true;
        CentreOnScreen();
    }
}

void TForm1::CentreOnScreen() {
    const QRect screenArea = screen()->geometry();
    const QSize outer = frameGeometry().size();
    const int left = std::max(0, (screenArea.width() - outer.width()) / 2);
    const int top = std::max(0, (screenArea.height() - outer.height()) / 2);
    move(screenArea.x() + left, screenArea.y() + top);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Label2 && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            Label2->rect().contains(mouse->position().toPoint())) {
            Label2Click();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace httpsms
