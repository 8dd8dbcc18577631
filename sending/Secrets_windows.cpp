#include "sending/Secrets.h"

#include <windows.h>

namespace httpsms {
namespace {

// Windows Error Reporting writes its report, a dump of our memory among it,
// from the default handling of an exception nobody caught; ending the
// process first leaves it nothing to write. The exit status is the
// exception's code, as it would have been.
LONG WINAPI EndWithoutReport(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_CONTINUE_SEARCH;
}

} // namespace

// Kept to this process: WerAddExcludedApplication would do it through the
// user's registry, for every program of the same file name, and outlive us.
// No crash dialog either. The C runtime's abort (std::terminate's end) asks
// for no report in the runtime this program links.
void KeepSecretsOutOfCoreDumps() {
    SetErrorMode(GetErrorMode() | SEM_NOGPFAULTERRORBOX);
    SetUnhandledExceptionFilter(EndWithoutReport);
}

void WipeBytes(void* bytes, std::size_t size) {
    SecureZeroMemory(bytes, size);
}

void WipeSecret(std::string& secret) {
    WipeBytes(secret.data(), secret.capacity());
    secret.clear();
}

} // namespace httpsms
