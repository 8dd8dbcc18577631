#pragma once
// How the Win32 window benches end: once the shown window and all its
// controls are painted, so a run times the whole start-up up to a drawn
// window and nothing after it.

#include <cstdio>
#include <windows.h>

namespace httpsms::bench {

// Runs the thread's messages until none waits (Windows makes a WM_PAINT
// while any part of the window or a control is still undrawn), then
// returns 0. When that takes more than 10 s it returns 2 after a message
// on stderr that starts with `program`.
inline int RunUntilPainted(HWND window, const char* program) {
    const ULONGLONG deadline = GetTickCount64() + 10000;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT || GetTickCount64() > deadline) {
            std::fprintf(stderr, "%s: not painted within 10 s\n", program);
            return 2;
        }
        if (!IsDialogMessageW(window, &message)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    GdiFlush();
    return 0;
}

} // namespace httpsms::bench
