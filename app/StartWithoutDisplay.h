#pragma once
// Qt ends the program with abort() when its platform plug-in cannot open a
// display, after a message that blames the installation. While the
// application starts, such a failure instead says that the window needs a
// display and ends the program with status 1.

#include <QtGlobal>

namespace httpsms {

class StartWithoutDisplay {
  public:
    // Installed for the lifetime of the object: construct it before the
    // application and let it go once the application exists.
    StartWithoutDisplay();
    ~StartWithoutDisplay();
    StartWithoutDisplay(const StartWithoutDisplay&) = delete;
    StartWithoutDisplay& operator=(const StartWithoutDisplay&) = delete;

  private:
    QtMessageHandler m_previous;
};

} // namespace httpsms
