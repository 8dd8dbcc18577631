/*
 * An event filter on the window queues the quit at its first Paint, while a separate 10 s timer
 * ends the loop with code 2 if that quit has not come.
 */
#include "bench/FirstPaint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace httpsms::bench {

namespace {

class FirstPaintQuit : public QObject {
  public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!m_seen && event->type() == QEvent::Paint) {
            m_seen = true;
            QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::quit(); });
        }
        // The base filter returns false, so the window still receives the event and paints.
        return QObject::eventFilter(watched, event);
    }

  private:
    bool m_seen = false;
};

} // namespace

void QuitAfterFirstPaint(QWidget& window, const char* program) {
    // The window is the filter's parent and deletes it.
    window.installEventFilter(new FirstPaintQuit(&window));
    QTimer::singleShot(10000, QCoreApplication::instance(), [program] {
        std::fprintf(stderr, "%s: no paint within 10 s\n", program);
        QCoreApplication::exit(2);
    });
}

} // namespace httpsms::bench
