#pragma once
// The application object: its title comes from the program file's name (the
// error display's caption), it carries the program's icon (which the window
// shows, having none of its own) and the name of its desktop entry (so task
// bars match the window to the menu entry) and Qt's own texts in the user's
// language, and a failure that escapes while an event is being dispatched is
// shown by the error display, and the program goes on.

#include <QApplication>

namespace httpsms {

class TApplication : public QApplication {
  public:
    TApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void InstallQtTranslation();
};

} // namespace httpsms
