#include "app/TApplication.h"

#include "app/ApplicationTitle.h"
#include "app/ErrorDisplay.h"
#include "app/ProgramIcon.h"
#include "sending/BuildSettings.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace httpsms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName(ApplicationTitle(applicationFilePath()));
    setWindowIcon(ProgramIcon());
    setDesktopFileName(QStringLiteral(HTTPSMS_APP_ID));
    InstallQtTranslation();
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
