#pragma once
// The message a window's error display shows for the exception in flight.

#include "sending/Text.h"

namespace httpsms {

// Called inside a catch handler: a Failure's whole message (code page 950,
// NULs included), or a standard exception's what(). Anything else travels
// on, as it would have without the call.
Text CurrentFailureMessage();

} // namespace httpsms
