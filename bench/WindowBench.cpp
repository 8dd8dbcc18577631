// window-bench: the program's start-up as app/main.cpp does it (the
// application object with its title and icon, the real TForm1, whose
// constructor runs FormCreate and loads "ErrCode.txt" from the working
// directory, then show and the message loop), ended right after the
// window's first paint. Exit code 2 when no paint came within 10 s.
// Keep it in step with app/main.cpp.

#include "app/SMS.h"
#include "app/TApplication.h"

#include <QEvent>
#include <QTimer>
#include <cstdio>

namespace {

// Quits from a zero timer posted at the first Paint event of the window,
// so the whole first repaint, children included, is done before the loop
// ends.
class FirstPaintQuit : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char** argv) {
    httpsms::TApplication application(argc, argv);
    httpsms::TForm1 form1;
    FirstPaintQuit firstPaint;
    form1.installEventFilter(&firstPaint);
    form1.show();
    QTimer::singleShot(10000, qApp, [] {
        std::fprintf(stderr, "window-bench: no paint within 10 s\n");
        QCoreApplication::exit(2);
    });
    return application.exec();
}
