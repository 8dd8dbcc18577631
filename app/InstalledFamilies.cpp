/*
 * Filters a list of font families by asking of each whether an installed entry names it. The
 * one-argument form supplies the system's own list.
 */
#include "app/InstalledFamilies.h"

#include <QFontDatabase>
#include <algorithm>

namespace httpsms {

namespace {

bool NamesFamily(const QString& entry, const QString& family) {
    if (entry.compare(family, Qt::CaseInsensitive) == 0) {
        return true;
    }
    // With a foundry, "Ming [Abc]" names the family "ming"; "Ming Light" does not, as " [" must
    // follow the name.
    const QString foundryLeadIn = QStringLiteral(" [");
    return entry.size() > family.size() + foundryLeadIn.size() &&
           entry.startsWith(family + foundryLeadIn, Qt::CaseInsensitive) &&
           entry.endsWith(QLatin1Char(']'));
}

} // namespace

QStringList InstalledFamilies(const QStringList& wanted, const QStringList& installed) {
    QStringList found;
    for (const QString& family : wanted) {
        const bool present =
            std::any_of(installed.begin(), installed.end(),
                        [&](const QString& entry) { return NamesFamily(entry, family); });
        if (present) {
            // The wanted spelling is kept, not the installed entry with its foundry.
            found.append(family);
        }
    }
    return found.isEmpty() ? wanted : found;
}

QStringList InstalledFamilies(const QStringList& wanted) {
    return InstalledFamilies(wanted, QFontDatabase::families());
}

} // namespace httpsms
