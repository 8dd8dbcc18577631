// win32-window-bench: httpsms.exe's window, the real TForm1 with the
// program's resources, ended once it and its controls are painted; exit code 2 when
// that takes more than 10 s.

#include "bench/win32/FirstPaint.h"
#include "win32/SMS.h"

#include <utility>
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    // Named, as in the program's entry: GCC 12 at -O3 takes the default
    // argument's temporary for uninitialized when it is destroyed.
    httpsms::win32::FormSeams seams;
    httpsms::win32::TForm1 form1(std::move(seams));
    form1.Show();
    // Ended here, as the bare window is: taking the window down is no part of
    // its start, and Wine's X11 driver waits 2 s there for a window manager
    // that Xvfb does not run.
    ExitProcess(
        static_cast<UINT>(httpsms::bench::RunUntilPainted(form1.Handle(), "win32-window-bench")));
}
