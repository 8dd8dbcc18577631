#pragma once
// What the exchange needs from a connection once it is made, so that plain
// TCP and TLS share the reply reader, the cookies and the failure table.

#include "sending/Text.h"
#include "sending/http/ByteSource.h"

#include <string_view>

namespace httpsms {

class Transport : public ByteSource {
  public:
    // Throws Failure with the socket error (or the TLS failure).
    virtual void Write(std::string_view bytes) = 0;

    // Open, and the peer's closing not yet noticed.
    virtual bool IsOpen() const = 0;

    // True once a read since the connection was made failed with a socket
    // error (a reset, say). A timeout, a cancel, an orderly close and a TLS
    // failure leave it false.
    virtual bool LostBySocketError() const = 0;

    // True once the stream ended in a way that an attacker on the path could
    // have caused: over TLS, the connection's end without close_notify.
    // Whatever was read up to that end may be cut short, so a reply whose
    // end only the closing marks cannot be taken as complete. Plain TCP
    // cannot tell and says false.
    virtual bool CutShort() const { return false; }

    // The reason a reply read up to such an end fails with, in the words of
    // the TLS library users may look up.
    virtual Text CutShortReason() const { return {}; }

    // Never waits for the peer and never throws.
    virtual void Close() = 0;
};

} // namespace httpsms
