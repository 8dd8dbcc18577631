#include "app/TApplication.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/ProgramIcon.h"
#include "sending/BuildSettings.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

namespace httpsms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setWindowIcon(ProgramIcon());
    setDesktopFileName(QStringLiteral(HTTPSMS_APP_ID));
    InstallQtTranslation();
    // Qt's raster engine fills a long run of spans on the global thread pool,
    // and the scroll bars of the first paint are long enough: it would start
    // a thread per processor there to fill a few hundred pixels, and on a
    // busy machine the first paint then waits for each to be scheduled. One
    // helper thread draws the same pixels.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
}

// Qt's own texts, the edit fields' menu and the message box's button among
// them, in the user's language when qt6-translations-l10n has it; otherwise
// they stay English.
void TApplication::InstallQtTranslation() {
    auto* translator = new QTranslator(this);
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        installTranslator(translator);
    } else {
        delete translator;
    }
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
