/*
 * Converts the path to UTF-16 and back around the frontend's function of the same name.
 */
#include "app/ApplicationTitle.h"

#include "frontend/ApplicationTitle.h"

namespace httpsms {

QString ApplicationTitle(const QString& programPath) {
    return QString::fromStdU16String(ApplicationTitle(programPath.toStdU16String()));
}

} // namespace httpsms
