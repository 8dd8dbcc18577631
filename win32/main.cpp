#include "frontend/ProgramEntry.h"
#include "win32/ErrorDisplay.h"
#include "win32/SMS.h"
#include "win32/TApplication.h"

#include <utility>
#include <windows.h>

// A failure while the window is made or runs is shown like any other, and a
// window that could not be made ends the program with status 1.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    const httpsms::ProgramEntry entry(
        [] { httpsms::win32::ErrorDisplay::ShowCurrentException(nullptr); });
    return entry.Run([] {
        // Named, not the default argument's temporary: GCC 12 at -O3 takes
        // that temporary's members for uninitialized when it is destroyed.
        httpsms::win32::FormSeams seams;
        httpsms::win32::TForm1 form1(std::move(seams));
        form1.Show();
        httpsms::win32::TApplication::Run(form1.Handle());
        return 0;
    });
}
