#pragma once
// Standard input, output and error as the program was started with them.
// One that was closed is taken by a stand-in at once, before anything else
// opens a descriptor that would land in its number (a pipe read as the
// recipients, a log written as the output).

#include <cstdio>

namespace httpsms::cli {

// Call first thing. A closed standard input then reads as closed, a closed
// output or error fails every write.
void HoldClosedStandardStreams();

bool StandardInputClosed();

// Once the program's output is done: flushes both streams and tells
// whether every write to them succeeded. A failed standard output is said
// on standard error.
bool StandardOutputWritten();

// Whether what went to a console on the way the platform has for it got
// there whole; always on Linux, where a console takes the bytes as written.
bool ConsoleOutputWritten();

} // namespace httpsms::cli
