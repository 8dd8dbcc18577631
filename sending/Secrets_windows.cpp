#include "sending/Secrets.h"

#include <windows.h>

namespace httpsms {

// No crash dialog and no report with our memory in it.
void KeepSecretsOutOfCoreDumps() {
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
}

void WipeSecret(std::string& secret) {
    SecureZeroMemory(secret.data(), secret.capacity());
    secret.clear();
}

} // namespace httpsms
