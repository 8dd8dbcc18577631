#include "app/ApplicationTitle.h"

namespace httpsms {

QString ApplicationTitle(const QString& programPath) {
    const qsizetype lastSeparator =
        std::max(programPath.lastIndexOf(u'\\'), programPath.lastIndexOf(u'/'));
    QString name = programPath.mid(lastSeparator + 1);
    const qsizetype firstDot = name.indexOf(u'.');
    if (firstDot >= 0) {
        name.truncate(firstDot);
    }
    if (name.isEmpty()) {
        return name;
    }
    const qsizetype firstLength = name.front().isHighSurrogate() && name.size() > 1 ? 2 : 1;
    return name.left(firstLength) + name.mid(firstLength).toLower();
}

} // namespace httpsms
