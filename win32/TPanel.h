#pragma once
// Containers of controls: Panel1 (a window of its own class, the dialog
// colour, no bevel) and GroupBox1 (a BUTTON group box). Both pass what their
// controls tell their parent (commands, notifications, colours) on to the
// window, as the design's panel and group box do, and both let the dialog
// navigation walk into them.

#include <windows.h>

namespace httpsms::win32 {

// The class name of Panel1's window; registered on the first call.
const wchar_t* PanelClassName();

// Makes a group box pass its children's messages on to its own parent.
void ForwardToParent(HWND container);

} // namespace httpsms::win32
