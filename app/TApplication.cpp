#include "app/TApplication.h"

#include "app/ErrorDisplay.h"
#include "sending/Text.h"

#include <exception>

namespace httpsms {

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const Failure& failure) {
        ErrorDisplay::ShowFailure(activeWindow(), failure.Message());
    } catch (const std::exception& failure) {
        ErrorDisplay::ShowFailure(activeWindow(), failure.what());
    }
    return true;
}

} // namespace httpsms
