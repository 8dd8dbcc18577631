#include "app/SpinEditAccessible.h"

#include "app/TSpinEdit.h"

#include <QFontMetrics>
#include <limits>

namespace httpsms {

namespace {

// What QLineEdit leaves between its frame's inside and its text.
constexpr int kLineEditTextMargin = 2;

} // namespace

SpinEditAccessible::SpinEditAccessible(TSpinEdit* edit)
    : QAccessibleWidget(edit, QAccessible::SpinBox) {}

TSpinEdit* SpinEditAccessible::Edit() const {
    return static_cast<TSpinEdit*>(widget());
}

QString SpinEditAccessible::text(QAccessible::Text kind) const {
    if (kind == QAccessible::Value) {
        return Edit()->text();
    }
    return QAccessibleWidget::text(kind);
}

void* SpinEditAccessible::interface_cast(QAccessible::InterfaceType type) {
    if (type == QAccessible::ValueInterface) {
        return static_cast<QAccessibleValueInterface*>(this);
    }
    if (type == QAccessible::TextInterface) {
        return static_cast<QAccessibleTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
}

QVariant SpinEditAccessible::currentValue() const {
    return Edit()->Value();
}

void SpinEditAccessible::setCurrentValue(const QVariant& value) {
    Edit()->SetValue(value.toInt());
}

QVariant SpinEditAccessible::maximumValue() const {
    return std::numeric_limits<int>::max();
}

QVariant SpinEditAccessible::minimumValue() const {
    return std::numeric_limits<int>::min();
}

QVariant SpinEditAccessible::minimumStepSize() const {
    return 1;
}

void SpinEditAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = 0;
    if (selectionIndex == 0 && Edit()->hasSelectedText()) {
        *startOffset = Edit()->selectionStart();
        *endOffset = Edit()->selectionEnd();
    }
}

int SpinEditAccessible::selectionCount() const {
    return Edit()->hasSelectedText() ? 1 : 0;
}

void SpinEditAccessible::addSelection(int startOffset, int endOffset) {
    setSelection(0, startOffset, endOffset);
}

void SpinEditAccessible::removeSelection(int selectionIndex) {
    if (selectionIndex == 0) {
        Edit()->deselect();
    }
}

void SpinEditAccessible::setSelection(int selectionIndex, int startOffset, int endOffset) {
    if (selectionIndex == 0) {
        Edit()->setSelection(startOffset, endOffset - startOffset);
    }
}

int SpinEditAccessible::cursorPosition() const {
    return Edit()->cursorPosition();
}

void SpinEditAccessible::setCursorPosition(int position) {
    Edit()->setCursorPosition(position);
}

QString SpinEditAccessible::text(int startOffset, int endOffset) const {
    if (startOffset > endOffset) {
        return {};
    }
    return Edit()->text().mid(startOffset, endOffset - startOffset);
}

int SpinEditAccessible::characterCount() const {
    return static_cast<int>(Edit()->text().size());
}

// The field's text starts at its left margin and does not scroll: the port
// is never wider than the field.
QRect SpinEditAccessible::characterRect(int offset) const {
    const QString shown = Edit()->text();
    if (offset < 0 || offset >= shown.size()) {
        return {};
    }
    const QFontMetrics metrics(Edit()->font());
    const QRect area = Edit()->contentsRect();
    const int left = area.left() + Edit()->textMargins().left() + kLineEditTextMargin +
                     metrics.horizontalAdvance(shown.left(offset));
    const int top = area.top() + (area.height() - metrics.height()) / 2;
    const QRect local(left, top, metrics.horizontalAdvance(shown.at(offset)), metrics.height());
    return QRect(Edit()->mapToGlobal(local.topLeft()), local.size());
}

int SpinEditAccessible::offsetAtPoint(const QPoint& point) const {
    return Edit()->cursorPositionAt(Edit()->mapFromGlobal(point));
}

void SpinEditAccessible::scrollToSubstring(int startIndex, int endIndex) {
    Edit()->setCursorPosition(endIndex);
    Edit()->setCursorPosition(startIndex);
}

QString SpinEditAccessible::attributes(int offset, int* startOffset, int* endOffset) const {
    *startOffset = *endOffset = offset;
    return {};
}

} // namespace httpsms
