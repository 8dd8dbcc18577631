// Raises an exception nobody catches, after keeping the secrets out of
// crash reports when told "--keeping-secrets"; what follows is the system's.

#include "sending/Secrets.h"

#include <cstring>
#include <windows.h>

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--keeping-secrets") == 0) {
        httpsms::KeepSecretsOutOfCoreDumps();
    }
    RaiseException(0xE0C0FFEE, EXCEPTION_NONCONTINUABLE, 0, nullptr);
    return 0;
}
