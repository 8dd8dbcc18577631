#include "app/TSpinEdit.h"

#include "app/SpinEditValue.h"
#include "frontend/SpinEditTyping.h"
#include "frontend/SpinEditValue.h"
#include "sending/Bytes.h"

#include <QAccessible>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLocale>
#include <QToolButton>
#include <algorithm>

namespace httpsms {

namespace {

constexpr int kArrowWidth = 15;
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

// Backspace, Tab, Escape and the like edit or move, so they are no typing.
bool IsControlText(const QString& text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return IsControlCode(c.unicode()); });
}

} // namespace

TSpinEdit::TSpinEdit(QWidget* parent) : QLineEdit(parent) {
    m_up = MakeArrow(Qt::UpArrow, QStringLiteral("Up"), 1);
    m_up->setAccessibleName(QStringLiteral("增加 1"));
    m_down = MakeArrow(Qt::DownArrow, QStringLiteral("Down"), -1);
    m_down->setAccessibleName(QStringLiteral("減少 1"));
    setTextMargins(0, 0, kArrowWidth, 0);
    // A screen reader reads a spin box's value, not its text events.
    connect(this, &QLineEdit::textChanged, this, [this] {
        QAccessibleValueChangeEvent changed(this, Value());
        QAccessible::updateAccessibility(&changed);
    });
}

QToolButton* TSpinEdit::MakeArrow(Qt::ArrowType arrow, const QString& name, int step) {
    auto* button = new QToolButton(this);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoRepeat(true);
    button->setAutoRepeatDelay(kRepeatDelayMs);
    button->setAutoRepeatInterval(kRepeatIntervalMs);
    connect(button, &QToolButton::pressed, this, [this] { setFocus(Qt::MouseFocusReason); });
    connect(button, &QToolButton::clicked, this, [this, step] { Step(step); });
    return button;
}

int TSpinEdit::Value() const {
    return SpinEditValue(text());
}

void TSpinEdit::SetValue(int value) {
    setText(QString::number(value));
}

void TSpinEdit::Step(int step) {
    setText(QString::fromStdU16String(SteppedSpinEditText(text().toStdU16String(), step)));
}

// Digits, signs and the decimal separator may be typed; control keys and
// Ctrl combinations (copy, cut, paste, undo) pass, so pasting can still put
// any text into the field. Enter has no meaning here and is refused.
bool TSpinEdit::Accepts(const QKeyEvent& event) const {
    if (event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter) {
        return false;
    }
    if (event.modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        return true;
    }
    const QString text = event.text();
    return IsControlText(text) || MayBeTyped(text);
}

bool TSpinEdit::MayBeTyped(const QString& text) const {
    return MayBeTypedInSpinEdit(text.toStdU16String(),
                                QLocale::system().decimalPoint().toStdU16String());
}

void TSpinEdit::Refuse(QEvent* event) {
    event->accept();
    QApplication::beep();
    emit KeyRefused();
}

void TSpinEdit::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        Step(event->key() == Qt::Key_Up ? 1 : -1);
        event->accept();
        return;
    }
    if (!Accepts(*event)) {
        Refuse(event);
        return;
    }
    QLineEdit::keyPressEvent(event);
}

// An input method's commit is typing too, so it meets the keys' filter, as a
// whole like a key's text. A refused commit still ends the composition, or
// its text would linger on screen.
void TSpinEdit::inputMethodEvent(QInputMethodEvent* event) {
    if (event->commitString().isEmpty() || MayBeTyped(event->commitString())) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent withoutCommit(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&withoutCommit);
    Refuse(event);
}

void TSpinEdit::resizeEvent(QResizeEvent* event) {
    QLineEdit::resizeEvent(event);
    const int frame = 2;
    const int inner = height() - 2 * frame;
    const int upHeight = inner / 2;
    const int left = width() - frame - kArrowWidth;
    m_up->setGeometry(left, frame, kArrowWidth, upHeight);
    m_down->setGeometry(left, frame + upHeight, kArrowWidth, inner - upHeight);
}

} // namespace httpsms
