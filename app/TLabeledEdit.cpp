#include "app/TLabeledEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <algorithm>

namespace httpsms {

namespace {

constexpr int kLabelHeight = 13;
constexpr int kLabelGap = 3;

} // namespace

int LabelHeight(const QLabel* label) {
    return std::max(kLabelHeight, label->fontMetrics().height());
}

void PlaceLabel(QLabel* label, int left, int top) {
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setGeometry(left, top, label->fontMetrics().horizontalAdvance(label->text()),
                       LabelHeight(label));
}

TLabeledEdit::TLabeledEdit(const QString& name, const QString& labelText, QWidget* parent)
    : QLineEdit(parent), m_label(new QLabel(labelText, parent)) {
    setObjectName(name);
    m_label->setObjectName(name + QStringLiteral("Label"));
    // The edit's accessible name; the caption has no "&", so no access key.
    m_label->setBuddy(this);
}

void TLabeledEdit::Place(int left, int top, int width, int height) {
    setGeometry(left, top, width, height);
    PlaceLabel(m_label, left, top - LabelHeight(m_label) - kLabelGap);
}

void TLabeledEdit::keyPressEvent(QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the keypad carries KeypadModifier; without the mask it would not count as plain.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (enter && modifiers == Qt::NoModifier) {
        event->accept();
        emit DefaultCommandRequested();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

} // namespace httpsms
