#include "sending/Secrets.h"

#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace httpsms {

// Not dumpable also keeps another process of the same user from reading our
// memory through ptrace or /proc; the limit covers a kernel without prctl.
void KeepSecretsOutOfCoreDumps() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
}

void WipeSecret(std::string& secret) {
    ::explicit_bzero(secret.data(), secret.capacity());
    secret.clear();
}

} // namespace httpsms
