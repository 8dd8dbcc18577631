#pragma once
// What assistive technology (a screen reader over AT-SPI) learns of the
// window: each control's role and name, and never what was typed into a
// password field.

class QLabel;

namespace httpsms {

// Installs, once per process, the interfaces of the window's own control
// classes (the window a frame, the port field a spin box, the sign-up link
// a link with its press action) and a filter in front of the update handler
// installed before it (none in the program: then Qt's bridge to the
// desktop), which lets through the text events of a password field with
// every character replaced by "*", as the field shows them.
void InstallWindowAccessibility();

// The label is presented as a link; its press action emits its
// linkActivated signal with its text.
void PresentAsLink(QLabel* label);

} // namespace httpsms
