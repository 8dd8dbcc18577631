/*
 * Shows the form and dispatches messages until WM_QUIT; form1 outlives the loop.
 */
#include "win32/SMS.h"
#include "win32/TApplication.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    httpsms::win32::TForm1 form1;
    form1.Show();
    httpsms::win32::TApplication::Run(form1.Handle());
    return 0;
}
