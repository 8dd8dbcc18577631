#pragma once
// The program's icon: the one artwork of the desktop entry, drawn at every
// size the package installs, so that the title bar, the task bar and the
// menu show the same picture.

#include <QIcon>

namespace httpsms {

QIcon ProgramIcon();

} // namespace httpsms
