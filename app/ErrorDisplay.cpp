#include "app/ErrorDisplay.h"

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
    if (message.isEmpty() || message.back().unicode() <= u'.') {
        return message;
    }
    return message + u'.';
}

void ErrorDisplay::Show(QWidget* owner, const QString& message) {
    const QString caption = QCoreApplication::applicationName();
    const QString text = WithFullStop(message);
    if (CurrentHook()) {
        CurrentHook()(caption, text);
        return;
    }
    QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

void ErrorDisplay::ShowFailure(QWidget* owner, const Text& message) {
    Show(owner, QString::fromStdU16String(DecodeCodePage950(message)));
}

void ErrorDisplay::SetHook(Hook hook) {
    CurrentHook() = std::move(hook);
}

} // namespace httpsms
