#include "app/StartWithoutDisplay.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

namespace httpsms {

namespace {

QtMessageHandler g_previous = nullptr;

// Qt's warnings (which display it tried) still go out; its fatal message
// would only send the user to reinstall.
void OnStartMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        g_previous(type, context, message);
        return;
    }
    std::fputs("httpsms: the window needs a display, and none could be opened: start it in a "
               "desktop session (with DISPLAY or WAYLAND_DISPLAY set), or under xvfb-run.\n",
               stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

} // namespace

StartWithoutDisplay::StartWithoutDisplay() : m_previous(qInstallMessageHandler(OnStartMessage)) {
    g_previous = m_previous;
}

StartWithoutDisplay::~StartWithoutDisplay() {
    qInstallMessageHandler(m_previous);
}

} // namespace httpsms
