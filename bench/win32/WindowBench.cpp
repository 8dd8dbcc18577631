// win32-window-bench: httpsms.exe's window, the real TForm1 with the
// program's resources, ended once it and its controls are painted; exit code 2 when
// that takes more than 10 s.

#include "bench/win32/FirstPaint.h"
#include "win32/SMS.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    httpsms::win32::TForm1 form1;
    form1.Show();
    return httpsms::bench::RunUntilPainted(form1.Handle(), "win32-window-bench");
}
