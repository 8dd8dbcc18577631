#pragma once
// What the window's edits do with the keys the dialog navigation would
// otherwise take or leave to them, as a dialog's edits do in the design.

#include <windows.h>

namespace httpsms::win32 {

// Enter without Shift or Ctrl goes to the default button; with either it
// does nothing. A single-line edit never takes a line break.
void GiveSingleLineEditKeys(HWND edit);

// Enter starts a new line; Tab and Shift+Tab move the focus on and never
// insert a tab; Escape stays the window's (which answers nothing), so a
// multi-line edit never closes its window on Escape.
void GiveMultiLineEditKeys(HWND edit);

} // namespace httpsms::win32
