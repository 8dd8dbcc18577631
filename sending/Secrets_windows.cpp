#include "sending/Secrets.h"

#include <windows.h>

namespace httpsms {

// No crash dialog and no report with our memory in it.
void KeepSecretsOutOfCoreDumps() {
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
}

void WipeBytes(void* bytes, std::size_t size) {
    SecureZeroMemory(bytes, size);
}

void WipeSecret(std::string& secret) {
    WipeBytes(secret.data(), secret.capacity());
    secret.clear();
}

} // namespace httpsms
