#pragma once
// How the window benches end: right after the window's first paint, so a
// run times the whole start-up up to a drawn window and nothing after it.

class QWidget;

namespace httpsms::bench {

// Quits the message loop from a zero timer posted at the first Paint event
// of `window`, so the whole first repaint, children included, is done
// before the loop ends. When no paint comes within 10 s the loop ends with
// exit code 2 after a message on stderr that starts with `program`.
void QuitAfterFirstPaint(QWidget& window, const char* program);

} // namespace httpsms::bench
