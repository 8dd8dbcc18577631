// The TLS module itself (sending/net/TlsModule.h): the linked library's
// table is the module's one export. What of the core and the network it
// uses, the program that loads it gives, so one copy of each serves both.

#include "sending/net/TlsChannel.h"

extern "C" __attribute__((visibility("default"))) const httpsms::TlsLibrary* httpsms_tls_module() {
    return &httpsms::LinkedTlsLibrary();
}
