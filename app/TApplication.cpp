#include "app/TApplication.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "sending/BuildSettings.h"

#include <QIcon>

namespace httpsms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setWindowIcon(QIcon(QStringLiteral(":/httpsms/program.png")));
    setDesktopFileName(QStringLiteral(HTTPSMS_APP_ID));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ErrorDisplay::ShowCurrentException(activeWindow());
    }
    return true;
}

} // namespace httpsms
