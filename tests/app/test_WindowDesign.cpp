// The window as it opens: every control where the design puts it, with its
// texts and defaults, the fixed frame, the fonts and the sign-up link.

#include "FormFixture.h"
#include "app/TBitBtn.h"
#include "app/TLabeledEdit.h"
#include "app/TSpinEdit.h"
#include "sending/BuildSettings.h"
#include "tests/frontend/WindowDesignRows.h"

#include <QDesktopServices>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSignalSpy>
#include <QStatusBar>
#include <QUrl>

using namespace httpsms;

namespace {

// Opens a fresh form for each test or row and holds its widgets against the design tables:
// kControls for place and size, kLabels for position and text, kTexts for contents. Those tables
// hold UTF-8 views, converted here by length because a view need not end in a null. What no table
// covers, such as frame, fonts, password display and link, is checked with literal values. The two
// link tests put the test object in place of the browser and share its list of opened addresses.
QString FromUtf8(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The face the design names where it is installed, otherwise its stand-in.
QString FirstInstalled(const QStringList& families) {
    // The order of the list is the order of preference.
    for (const QString& family : families) {
        if (QFontDatabase::hasFamily(family)) {
            return family;
        }
    }
    // An empty name equals no real family, so a machine with neither font fails the comparison
    // instead of passing with whatever Qt fell back to.
    return {};
}

} // namespace

class WindowDesignTest : public QObject {
    Q_OBJECT

  public slots:
    // Called by QDesktopServices through its name as a string, so a rename must also reach both
    // setUrlHandler calls. It is a public slot because Qt Test would run a private one as a test.
    void OpenUrl(const QUrl& url) { m_opened.append(url); }

  private slots:
    void ControlsStandWhereTheDesignPutsThem_data();
    void ControlsStandWhereTheDesignPutsThem();
    void LabelsStandAtTheirPlacesSizedToTheirText_data();
    void LabelsStandAtTheirPlacesSizedToTheirText();
    void EveryTextAndDefault_data();
    void EveryTextAndDefault();
    void WindowIsFixedCentredAndCaptioned();
    void PasswordsShowStars();
    void HiddenPartsAreNeverSeen();
    void LinkLooksLikeALinkAndOpensTheSignUpPage();
    void LinkTextEndsBeforeTheSendButton();
    void FocusIsSeenOnEveryControl_data();
    void FocusIsSeenOnEveryControl();
    void SendButtonShowsItsFocusAtStart();
    void LabelsAreAsHighAsTheirFaceDraws_data();
    void LabelsAreAsHighAsTheirFaceDraws();

  private:
    // One test object serves the whole run, so addresses stay here from one test to the next. The
    // first link test expects exactly one entry and the second clears the list before it clicks.
    QList<QUrl> m_opened;
};

void WindowDesignTest::ControlsStandWhereTheDesignPutsThem_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    for (const design::Control& row : design::kControls) {
        QTest::newRow(std::string(row.name).c_str())
            << FromUtf8(row.name) << FromUtf8(row.parent)
            << QRect(row.left, row.top, row.width, row.height);
    }
}

void WindowDesignTest::ControlsStandWhereTheDesignPutsThem() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* control = fixture.Find<QWidget>(name);
    QVERIFY(control != nullptr);
    // Geometry is relative to the parent, so the place is right only if the parent is too.
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), geometry);
    QVERIFY(control->isVisible());
}

void WindowDesignTest::LabelsStandAtTheirPlacesSizedToTheirText_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("text");
    for (const design::Control& row : design::kLabels) {
        QTest::newRow(std::string(row.name).c_str())
            << FromUtf8(row.name) << FromUtf8(row.parent) << QPoint(row.left, row.top)
            << FromUtf8(row.text);
    }
}

void WindowDesignTest::LabelsStandAtTheirPlacesSizedToTheirText() {
    QFETCH(QString, name);
    QFETCH(QString, parent);
    QFETCH(QPoint, position);
    QFETCH(QString, text);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* label = fixture.Find<QLabel>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->parentWidget()->objectName(), parent);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), position);
    QCOMPARE(label->height(), 13);
    // The width is measured in the font in use and not listed in the table, so the check holds for
    // either face. The height is the same 13 pixels for each label.
    QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(text));
    QVERIFY(label->isVisible());
}

// The edits hold their line breaks as LF, the window's caption is checked
// with the frame.
void WindowDesignTest::EveryTextAndDefault_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    for (const design::Control& row : design::kTexts) {
        if (row.name != "Form1") {
            QTest::newRow(std::string(row.name).c_str())
                << FromUtf8(row.name)
                << FromUtf8(row.text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        }
    }
}

// Gives the text a user would see as the control's content or caption. For a line edit that is the
// real text even when it displays stars. A control of another type gives a marker, so a row for it
// fails with a readable value instead of passing as empty.
QString ShownText(QWidget* control) {
    if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        return edit->text();
    }
    if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
        return memo->toPlainText();
    }
    if (auto* box = qobject_cast<QGroupBox*>(control)) {
        return box->title();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        return button->text();
    }
    if (auto* bar = qobject_cast<QStatusBar*>(control)) {
        return bar->currentMessage();
    }
    return QStringLiteral("<no text>");
}

void WindowDesignTest::EveryTextAndDefault() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* control = fixture.Find<QWidget>(name);
    QVERIFY(control != nullptr);
    QCOMPARE(ShownText(control), text);
}

void WindowDesignTest::WindowIsFixedCentredAndCaptioned() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    TForm1& form = *fixture.form;
    QCOMPARE(form.windowTitle(), QStringLiteral("HTTP 手機簡訊"));
    QCOMPARE(form.size(), QSize(440, 263));
    // Minimum and maximum equal to the size are what keep the frame from being resized.
    QCOMPARE(form.minimumSize(), QSize(440, 263));
    QCOMPARE(form.maximumSize(), QSize(440, 263));
    const Qt::WindowFlags flags = form.windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    // The frame, title bar included, is centred on the full screen, not on the part a task bar
    // leaves free. On a screen 800 wide, a frame of 440 starts at (800 - 440) / 2 = 180. If the
    // frame is larger than the screen the offset stops at 0, which keeps the top left corner in
    // view.
    const QRect screen = form.screen()->geometry();
    const QRect frame = form.frameGeometry();
    QCOMPARE(frame.left() - screen.left(), std::max(0, (screen.width() - frame.width()) / 2));
    QCOMPARE(frame.top() - screen.top(), std::max(0, (screen.height() - frame.height()) / 2));
    QCOMPARE(form.font().pixelSize(), 13);
    // QFontInfo reports the family really used, whereas the font itself would only repeat the one
    // asked for.
    QCOMPARE(QFontInfo(form.font()).family(),
             FirstInstalled({QStringLiteral("新細明體"), QStringLiteral("AR PL UMing TW")}));
    // A child is checked as well, to see that the window's size reaches its fields.
    QCOMPARE(fixture.Find<QLineEdit>(QStringLiteral("SMSUser"))->font().pixelSize(), 13);
    QCOMPARE(form.backgroundRole(), QPalette::Button);
    QVERIFY(!fixture.Find<TBitBtn>(QStringLiteral("BitBtn1"))->icon().isNull());
    QVERIFY(!fixture.Find<TBitBtn>(QStringLiteral("BitBtn2"))->icon().isNull());
    QVERIFY(!fixture.Find<QStatusBar>(QStringLiteral("StatusBar1"))->isSizeGripEnabled());
}

void WindowDesignTest::PasswordsShowStars() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    for (const QString& name : {QStringLiteral("SMSPwd"), QStringLiteral("ProxyPwd")}) {
        auto* edit = fixture.Find<QLineEdit>(name);
        QTest::keyClicks(edit, QStringLiteral("fake"));
        // The field shows one star per character while text() still gives what was typed, which
        // the send needs.
        QCOMPARE(edit->displayText(), QStringLiteral("****"));
        QCOMPARE(edit->text(), QStringLiteral("fake"));
    }
}

void WindowDesignTest::HiddenPartsAreNeverSeen() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* label4 = fixture.Find<QLabel>(QStringLiteral("Label4"));
    QVERIFY(label4 != nullptr);
    QCOMPARE(label4->text(), QStringLiteral("Event Log :"));
    // Checked after the window is shown, when a label that was merely not yet opened would be
    // visible. The label keeps its designed text all the same.
    QVERIFY(!label4->isVisible());
    QVERIFY(fixture.form->LogList.Entries().empty());
}

void WindowDesignTest::LinkLooksLikeALinkAndOpensTheSignUpPage() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* link = fixture.Find<QLabel>(QStringLiteral("Label2"));
    QCOMPARE(link->text(), QStringLiteral(HTTPSMS_SIGNUP_URL));
    QCOMPARE(link->pos(), QPoint(144, 15));
    QCOMPARE(link->parentWidget()->objectName(), QStringLiteral("Panel1"));
    QCOMPARE(
        QFontInfo(link->font()).family(),
        FirstInstalled({QStringLiteral("MS Sans Serif"), QStringLiteral("DejaVu Sans Condensed")}));
    QCOMPARE(link->font().pixelSize(), 11);
    QVERIFY(link->font().underline());
    // The colour is judged by the drawn pixels, not by the palette, which a style sheet could
    // override. The limits on red and green leave out grey and white, and the paler edge pixels of
    // smoothed letters do not count.
    const QImage drawn = link->grab().toImage();
    int bluePixels = 0;
    for (int y = 0; y < drawn.height(); ++y) {
        for (int x = 0; x < drawn.width(); ++x) {
            const QColor pixel = drawn.pixelColor(x, y);
            bluePixels += pixel.blue() > 150 && pixel.red() < 100 && pixel.green() < 100 ? 1 : 0;
        }
    }
    QVERIFY2(bluePixels > 20, "the link is not drawn in blue");
    // The link keeps the normal arrow; a pointing hand would fail here.
    QCOMPARE(link->cursor().shape(), Qt::ArrowCursor);

    const QString scheme = QUrl(QStringLiteral(HTTPSMS_SIGNUP_URL)).scheme();
    // While the handler is set, the click lands in OpenUrl and starts no browser. It must be
    // removed again, because it would otherwise go on pointing at this object.
    QDesktopServices::setUrlHandler(scheme, this, "OpenUrl");
    QTest::mouseClick(link, Qt::LeftButton);
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(QStringLiteral(HTTPSMS_SIGNUP_URL))});
    QVERIFY(fixture.errors.isEmpty());
    QVERIFY(fixture.form->isVisible());
}

// A click on any part of the address must open the page, never send: the
// text has 126 px from the link's left edge to the send button.
void WindowDesignTest::LinkTextEndsBeforeTheSendButton() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* link = fixture.Find<QLabel>(QStringLiteral("Label2"));
    auto* send = fixture.Find<TBitBtn>(QStringLiteral("BitBtn1"));
    const QString face = QFontInfo(link->font()).family();
    // Either face is accepted, but no third one, since the width measured below would then say
    // nothing about the two fonts in use.
    if (face != QStringLiteral("MS Sans Serif")) {
        QCOMPARE(face, QStringLiteral("DejaVu Sans Condensed"));
    }
    const int textWidth = link->fontMetrics().horizontalAdvance(link->text());
    // The link starts at 144, and 126 pixels on is 270, where the button begins. A text of exactly
    // 126 still fits, hence "<=".
    QVERIFY2(link->x() + textWidth <= send->x(),
             qPrintable(QStringLiteral("the address is %1 px wide").arg(textWidth)));
    // The label itself must end there too, not only its text. QRect::right() is the last column
    // inside, hence "<" here.
    QVERIFY(link->geometry().right() < send->x());

    const QString scheme = QUrl(link->text()).scheme();
    m_opened.clear();
    QDesktopServices::setUrlHandler(scheme, this, "OpenUrl");
    QSignalSpy sends(send, &TBitBtn::clicked);
    // The last pixel column of the text: with the full 126 pixels it would be 144 + 126 - 1 = 269,
    // right beside the button.
    const QPoint lastColumn(link->x() + textWidth - 1, link->y() + link->height() / 2);
    // The click below is sent straight to the link, so it would not notice another widget lying on
    // top; this line does.
    QCOMPARE(link->parentWidget()->childAt(lastColumn), link);
    QTest::mouseClick(link, Qt::LeftButton, {}, link->mapFrom(link->parentWidget(), lastColumn));
    QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(m_opened.size(), 1);
    // The spy was set before the click, so a press that reached the button would be counted.
    QCOMPARE(sends.count(), 0);
}

namespace {

int DifferingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
        return a.width() * a.height();
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
        }
    }
    return differing;
}

QImage Drawn(QWidget* control) {
    QCoreApplication::processEvents();
    return control->grab().toImage();
}

} // namespace

// However the focus came (the start, a click, Tab), the control that has it
// looks different from itself without it; and without the focus it looks as
// it did before it ever had it.
void WindowDesignTest::FocusIsSeenOnEveryControl_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("reason");
    for (const char* name : {"BitBtn1", "BitBtn2", "SendToNo", "SendMsg", "SMSUser", "SMSPwd",
                             "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPwd"}) {
        QTest::newRow((std::string(name) + " by click").c_str())
            << name << int(Qt::MouseFocusReason);
        QTest::newRow((std::string(name) + " by Tab").c_str()) << name << int(Qt::TabFocusReason);
    }
}

void WindowDesignTest::FocusIsSeenOnEveryControl() {
    QFETCH(QString, name);
    QFETCH(int, reason);
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* control = fixture.Find<QWidget>(name);
    auto* elsewhere = fixture.Find<QWidget>(
        name == QStringLiteral("BitBtn2") ? QStringLiteral("SMSUser") : QStringLiteral("BitBtn2"));
    elsewhere->setFocus(Qt::FocusReason(reason));
    const QImage before = Drawn(control);
    control->setFocus(Qt::FocusReason(reason));
    QTRY_VERIFY(control->hasFocus());
    const QImage focused = Drawn(control);
    elsewhere->setFocus(Qt::FocusReason(reason));
    const QImage after = Drawn(control);
    QVERIFY2(DifferingPixels(before, focused) > 0, "the focus is not seen");
    QCOMPARE(DifferingPixels(before, after), 0);
}

// The window opens with the focus on the send button, given by no key.
void WindowDesignTest::SendButtonShowsItsFocusAtStart() {
    FormFixture fixture;
    QVERIFY(fixture.Show());
    auto* send = fixture.Find<TBitBtn>(QStringLiteral("BitBtn1"));
    QVERIFY(send->hasFocus());
    const QImage atStart = Drawn(send);
    fixture.Find<QWidget>(QStringLiteral("BitBtn2"))->setFocus(Qt::MouseFocusReason);
    QVERIFY2(DifferingPixels(atStart, Drawn(send)) > 0, "the send button shows no focus");
}

// The window's Ming face fills the design's 13 pixels; a face that stands in
// where it is missing may draw taller and then sets the label's height.
void WindowDesignTest::LabelsAreAsHighAsTheirFaceDraws_data() {
    QTest::addColumn<QString>("family");
    QTest::newRow("window's face") << QString();
    QTest::newRow("a taller face") << QStringLiteral("DejaVu Sans");
}

void WindowDesignTest::LabelsAreAsHighAsTheirFaceDraws() {
    QFETCH(QString, family);
    FormFixture fixture;
    QFont font = fixture.form->font();
    if (!family.isEmpty()) {
        font.setFamilies({family});
    }
    QWidget parent;
    parent.setFont(font);
    TLabeledEdit edit(QStringLiteral("Edit"), QStringLiteral("主機 :"), &parent);
    edit.Place(18, 33, 88, 21);
    QLabel* label = edit.EditLabel();
    const QFontMetrics metrics(font);
    QCOMPARE(label->height(), std::max(13, metrics.height()));
    QCOMPARE(label->geometry().bottom() + 1 + 3, edit.y());
    if (family.isEmpty()) {
        QCOMPARE(label->height(), 13);
    }
}

QTEST_MAIN(WindowDesignTest)
#include "test_WindowDesign.moc"
