#include "app/ErrorDisplay.h"
#include "app/SMS.h"
#include "app/StartWithoutDisplay.h"
#include "app/TApplication.h"
#include "sending/Secrets.h"

#include <exception>
#include <optional>

// A failure while the window is made or runs is shown like any other, and
// never ends in std::terminate; a window that could not be made ends the
// program with status 1 once it is shown, as does a start without a display.
int main(int argc, char** argv) {
    httpsms::KeepSecretsOutOfCoreDumps();
    std::optional<httpsms::StartWithoutDisplay> displayGuard(std::in_place);
    httpsms::TApplication application(argc, argv);
    displayGuard.reset();
    try {
        httpsms::TForm1 form1;
        form1.show();
        application.exec();
    } catch (const std::exception&) {
        httpsms::ErrorDisplay::ShowCurrentException(nullptr);
        return 1;
    } catch (...) {
        return 1;
    }
    return 0;
}
