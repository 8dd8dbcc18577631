#pragma once
// The error display: how a failure that leaves a handler of the window is
// shown. The program goes on afterwards where it was.

#include "sending/Text.h"

#include <QString>
#include <functional>

class QWidget;

namespace httpsms {

// Adds one "." when the last character is greater than "." (0x2E) in the
// byte order of its code page 950 form. Every character outside ASCII is
// double-byte there (or cannot be sent at all) and so always counts as
// greater; an empty message stays empty.
QString WithFullStop(const QString& message);

class ErrorDisplay {
  public:
    // A modal critical message box over the whole program with one OK
    // button, the application title as caption and the message with its
    // full stop. `owner` may be a window that is not shown yet.
    static void Show(QWidget* owner, const QString& message);

    // The same for a failure's code page 950 message.
    static void ShowFailure(QWidget* owner, const Text& message);

    // Shows the exception in hand, a Failure or any other std::exception, so
    // that every handler ends with `catch (...) { ShowCurrentException(); }`.
    // Call it only inside a catch block; an exception of any other type
    // travels on.
    static void ShowCurrentException(QWidget* owner);

    // When set, receives caption and text in place of the message box, so
    // that tests can look at what would be shown without a modal loop.
    using Hook = std::function<void(const QString& caption, const QString& text)>;
    static void SetHook(Hook hook);
};

} // namespace httpsms
