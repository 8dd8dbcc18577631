// bare-window-bench: the peer of window-bench. A plain QApplication and a
// window with the same widgets as TForm1, in the same places and with the
// same texts, and nothing else: no fonts of its own, no pictures, no
// "ErrCode.txt", no core library. Ended right after the window's first
// paint, as window-bench is; exit code 2 when no paint came within 10 s.
// What window-bench takes on top of it is what the program itself adds.

#include "bench/FirstPaint.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QWidget>

namespace {

void AddLabel(const char* text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->move(left, top);
    label->adjustSize();
}

QLineEdit* AddEdit(const char* label, QWidget* parent, QRect geometry) {
    AddLabel(label, parent, geometry.x(), geometry.y() - 16);
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(geometry);
    return edit;
}

QPlainTextEdit* AddMemo(QWidget* parent, QRect geometry) {
    auto* memo = new QPlainTextEdit(parent);
    memo->setGeometry(geometry);
    return memo;
}

void AddButton(const char* text, QWidget* parent, QRect geometry) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setGeometry(geometry);
}

void AddProxyBox(QWidget* window) {
    auto* box = new QGroupBox(QString::fromUtf8("Proxy 設定 :"), window);
    box->setGeometry(9, 96, 205, 106);
    AddEdit("主機 :", box, {18, 33, 88, 21});
    AddLabel("Port :", box, 18, 57);
    auto* port = new QSpinBox(box);
    port->setRange(0, 65535);
    port->setValue(8080);
    port->setGeometry(18, 72, 88, 22);
    AddEdit("UserName", box, {111, 33, 85, 21});
    AddEdit("Password", box, {111, 72, 85, 21})->setEchoMode(QLineEdit::Password);
}

void AddCommandPanel(QWidget* window) {
    auto* panel = new QWidget(window);
    panel->setGeometry(0, 203, 440, 41);
    AddLabel("申請使用Korvane :", panel, 18, 15);
    AddLabel("http://www.korvane.example/signup", panel, 144, 15);
    AddButton("&S 送出", panel, {270, 9, 75, 25});
    AddButton("&X 退離", panel, {351, 9, 75, 25});
    auto* status = new QStatusBar(window);
    status->setGeometry(0, 244, 440, 19);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromUtf8("HTTP 手機簡訊"));
    window.setFixedSize(440, 263);
    AddLabel("發送到手機號碼 :", &window, 222, 6);
    AddMemo(&window, {222, 24, 211, 43});
    AddLabel("發送簡訊 :", &window, 222, 72);
    AddMemo(&window, {222, 90, 211, 112})
        ->setPlainText(QString::fromUtf8("測試藉由KorvaneHTTP\n發手機簡訊\n"));
    AddEdit("Korvane使用者名稱 :", &window, {12, 21, 199, 21});
    AddEdit("Korvane使用者密碼 :", &window, {12, 66, 199, 21})->setEchoMode(QLineEdit::Password);
    AddProxyBox(&window);
    AddCommandPanel(&window);
    httpsms::bench::QuitAfterFirstPaint(window, "bare-window-bench");
    window.show();
    return application.exec();
}
