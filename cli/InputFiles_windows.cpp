#include "cli/Arguments.h"
#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/UsageError.h"
#include "cli/WindowsErrors.h"

#include <windows.h>

namespace httpsms::cli {
std::string InputFileName(const std::string& name) {
    return name == "-" ? "standard input" : ShownName(name);
}

std::string ReadInputFile(const std::string& name) {
    const bool standardInput = name == "-";
    HANDLE file = standardInput ? GetStdHandle(STD_INPUT_HANDLE)
                                : CreateFileW(PathOfArgument(name).c_str(), GENERIC_READ,
                                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure as INVALID_HANDLE_VALUE, while GetStdHandle gives null when the
    // process has no standard input.
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        throw UsageError("cannot read " + InputFileName(name) + ": " +
                         SystemReason(GetLastError()));
    }
    std::string bytes;
    char buffer[65536];
    std::string failure;
    for (;;) {
        DWORD count = 0;
        const BOOL read = ReadFile(file, buffer, sizeof buffer, &count, nullptr);
        // Asked before the result of the read is judged: a console read ended by Ctrl-C can look
        // like an error or like the end of the input, and half an input would be returned as
        // whole.
        if (Interrupted()) {
            break;
        }
        // A pipe whose writer has gone is the end of the input.
        if (!read && GetLastError() != ERROR_BROKEN_PIPE) {
            // The reason is taken now, since CloseHandle below may change the last error.
            failure = SystemReason(GetLastError());
            break;
        }
        // A successful read of zero bytes is the end, as is the broken pipe let through above.
        if (!read || count == 0) {
            break;
        }
        bytes.append(buffer, count);
    }
    if (!standardInput) {
        CloseHandle(file);
    }
    // An interrupt outranks a read failure, and the bytes gathered so far are dropped.
    if (Interrupted()) {
        throw InterruptedBeforeSending{};
    }
    if (!failure.empty()) {
        throw UsageError("cannot read " + InputFileName(name) + ": " + failure);
    }
    return bytes;
}

} // namespace httpsms::cli
