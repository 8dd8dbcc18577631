#include "sending/Secrets.h"
#include "win32/ProgramEntry.h"
#include "win32/SMS.h"
#include "win32/TApplication.h"

#include <utility>
#include <windows.h>

// Before any password is typed, the process is kept out of crash reports; a
// failure while the window is made or runs is shown like any other, and a
// window that could not be made ends the program with status 1.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    httpsms::KeepSecretsOutOfCoreDumps();
    return httpsms::win32::RunShowingFailures([] {
        // Named, not the default argument's temporary: GCC 12 at -O3 takes
        // that temporary's members for uninitialized when it is destroyed.
        httpsms::win32::FormSeams seams;
        httpsms::win32::TForm1 form1(std::move(seams));
        form1.Show();
        httpsms::win32::TApplication::Run(form1.Handle());
        return 0;
    });
}
