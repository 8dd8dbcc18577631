#include "app/ErrorDisplay.h"
#include "app/SMS.h"
#include "app/StartWithoutDisplay.h"
#include "app/TApplication.h"
#include "frontend/ProgramEntry.h"

#include <optional>

// A failure while the window is made or runs is shown like any other, and
// never ends in std::terminate; a window that could not be made ends the
// program with status 1 once it is shown, as does a start without a display.
int main(int argc, char** argv) {
    const httpsms::ProgramEntry entry([] { httpsms::ErrorDisplay::ShowCurrentException(nullptr); });
    std::optional<httpsms::StartWithoutDisplay> displayGuard(std::in_place);
    httpsms::TApplication application(argc, argv);
    displayGuard.reset();
    return entry.Run([&application] {
        httpsms::TForm1 form1;
        form1.show();
        application.exec();
        return 0;
    });
}
