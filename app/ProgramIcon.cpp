#include "app/ProgramIcon.h"

#include "sending/BuildSettings.h"

#include <QDir>
#include <QSize>
#include <QString>

namespace httpsms {

// The build puts each size in a folder named after it, "32x32".
QIcon ProgramIcon() {
    QIcon icon;
    const QDir folder(QStringLiteral(":/httpsms/icons"));
    for (const QString& size : folder.entryList(QDir::Dirs)) {
        const int side = size.section(QLatin1Char('x'), 0, 0).toInt();
        icon.addFile(folder.filePath(size + QStringLiteral("/" HTTPSMS_APP_ID ".png")),
                     QSize(side, side));
    }
    return icon;
}

} // namespace httpsms
