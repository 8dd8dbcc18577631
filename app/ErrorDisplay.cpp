#include "app/ErrorDisplay.h"

#include "frontend/CurrentFailure.h"
#include "frontend/FullStop.h"
#include "sending/CodePage.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <utility>

namespace httpsms {

namespace {

ErrorDisplay::Hook& CurrentHook() {
    static ErrorDisplay::Hook hook;
    return hook;
}

} // namespace

QString WithFullStop(const QString& message) {
    return QString::fromStdU16String(WithFullStop(message.toStdU16String()));
}

void ErrorDisplay::Show(QWidget* owner, const QString& message) {
    const QString caption = QCoreApplication::applicationName();
    const QString text = WithFullStop(message);
    if (CurrentHook()) {
        CurrentHook()(caption, text);
        return;
    }
    // Before the window is first seen the box stands on its own, centred on
    // the screen rather than over a window that is not there yet.
    QWidget* parent = owner != nullptr && owner->isVisible() ? owner : nullptr;
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ErrorDisplay::ShowFailure(QWidget* owner, const Text& message) {
    Show(owner, QString::fromStdU16String(DecodeCodePage950(message)));
}

void ErrorDisplay::ShowCurrentException(QWidget* owner) {
    ShowFailure(owner, CurrentFailureMessage());
}

void ErrorDisplay::SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

} // namespace httpsms
