#include "sending/Secrets.h"

#include <cstring>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace httpsms {

// Not dumpable also keeps another process of the same user from reading our
// memory through ptrace or /proc; the soft limit covers a kernel without
// prctl (the hard one is left to whoever runs us).
void KeepSecretsOutOfCoreDumps() {
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
    rlimit core{};
    if (::getrlimit(RLIMIT_CORE, &core) == 0) {
        core.rlim_cur = 0;
        ::setrlimit(RLIMIT_CORE, &core);
    }
}

void WipeBytes(void* bytes, std::size_t size) {
    ::explicit_bzero(bytes, size);
}

void WipeSecret(std::string& secret) {
    WipeBytes(secret.data(), secret.capacity());
    secret.clear();
}

} // namespace httpsms
