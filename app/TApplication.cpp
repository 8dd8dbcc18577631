#include "app/TApplication.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/ProgramIcon.h"
#include "sending/BuildSettings.h"

namespace httpsms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setWindowIcon(ProgramIcon());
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
