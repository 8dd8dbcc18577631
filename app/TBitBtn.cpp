#include "app/TBitBtn.h"

#include <QKeyEvent>
#include <QPainter>
#include <QShortcut>
#include <QStyleOptionButton>

namespace httpsms {

TBitBtn::TBitBtn(const QString& name, const QString& text, const QIcon& icon, QWidget* parent)
    : QPushButton(icon, text, parent) {
    setObjectName(name);
    const QChar letter = AccessLetter();
    if (!letter.isNull()) {
        // Qt's own mnemonic answers Alt+letter; Alt+Shift+letter is the
        // upper-case form of the same access key.
        auto* upperCase = new QShortcut(QKeySequence(Qt::ALT | Qt::SHIFT | letter.unicode()), this);
        connect(upperCase, &QShortcut::activated, this, &TBitBtn::click);
        // Where the platform offers Alt+letter for the same key press as
        // well, the two shortcuts are ambiguous and each press goes to one
        // of them; either way it is one click.
        connect(upperCase, &QShortcut::activatedAmbiguously, this, &TBitBtn::click);
    }
}

QChar TBitBtn::AccessLetter() const {
    const QString label = text();
    const qsizetype amp = label.indexOf(u'&');
    if (amp < 0 || amp + 1 >= label.size()) {
        return {};
    }
    return label.at(amp + 1).toUpper();
}

bool TBitBtn::event(QEvent* event) {
    if (event->type() == QEvent::Shortcut) {
        // Qt's mnemonic would move the focus and click after a delay; the
        // access key is a plain click.
        event->accept();
        click();
        return true;
    }
    return QPushButton::event(event);
}

bool TBitBtn::ClickButtonWithAccessLetter(QChar letter) {
    const QList<TBitBtn*> buttons = window()->findChildren<TBitBtn*>();
    for (TBitBtn* button : buttons) {
        if (button->isVisible() && button->isEnabled() && button->AccessLetter() == letter) {
            button->click();
            return true;
        }
    }
    return false;
}

void TBitBtn::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && modifiers == Qt::NoModifier) {
        event->accept();
        click();
        return;
    }
    const QString typed = event->text();
    if ((modifiers & ~Qt::ShiftModifier) == Qt::NoModifier && typed.size() == 1 &&
        ClickButtonWithAccessLetter(typed.front().toUpper())) {
        event->accept();
        return;
    }
    QPushButton::keyPressEvent(event);
}

// The styles draw a button's focus only after a key has moved it (Fusion
// barely then, and its default button looks the same with the focus or
// without), but the window opens with the focus on the send button. A
// dotted frame inside the edge marks it in every case, as on the platform
// the window was designed for; a button without the focus is drawn as the
// style draws it.
void TBitBtn::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    if (!hasFocus()) {
        return;
    }
    QStyleOptionButton button;
    initStyleOption(&button);
    const QRect inside = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &button, this);
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::ButtonText), 1, Qt::DotLine));
    painter.drawRect(inside.adjusted(1, 1, -2, -2));
}

} // namespace httpsms
