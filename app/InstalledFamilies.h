#pragma once
// Which of the window's font families to ask Qt for.

#include <QStringList>

namespace httpsms {

// The families of `wanted` that `installed` (QFontDatabase::families())
// holds, in the order wanted, compared as Qt compares family names (case
// aside; an entry may carry its foundry in brackets); all of `wanted` when
// none is installed, so Qt's own fallback still picks a face.
// Asking for a family that is missing costs a fontconfig fallback search
// for each script drawn, about a tenth of the window's start-up, and ends
// at the first installed family of the list anyway.
QStringList InstalledFamilies(const QStringList& wanted, const QStringList& installed);

// The same against the families of this system's font database.
QStringList InstalledFamilies(const QStringList& wanted);

} // namespace httpsms
