#pragma once
// The application title: the caption of the error display, made from the
// program file's name, never from the window's caption.

#include <QString>

namespace httpsms {

// The name after the last "\" or "/", cut at its first "." (not only the
// extension goes), every character after the first in lower case: "HTTPSMS"
// gives "Httpsms", "Alpha.Beta.exe" gives "Alpha".
QString ApplicationTitle(const QString& programPath);

} // namespace httpsms
