#include "cli/Arguments.h"
#include "cli/FirstLine.h"
#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/PasswordFile.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "cli/WindowsErrors.h"
#include "sending/Secrets.h"

#include <windows.h>

namespace httpsms::cli {

// No warning about who else may read the file: on Windows that is the
// file's access list, inherited from its folder, which the mode bits of
// Linux have no simple counterpart for.
std::string ReadPasswordLine(const std::string& name) {
    const bool standardInput = name == "-";
    if (standardInput && StandardInputClosed()) {
        throw UsageError("cannot read the password from standard input: standard input is "
                         "closed");
    }
    const HANDLE file = standardInput ? GetStdHandle(STD_INPUT_HANDLE)
                                      : CreateFileW(PathOfArgument(name).c_str(), GENERIC_READ,
                                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE || file == nullptr) {
        throw UsageError("cannot read " + InputFileName(name) + ": " +
                         SystemReason(GetLastError()));
    }
    const auto closeOwn = [&] {
        if (!standardInput) {
            CloseHandle(file);
        }
    };
    FirstLine first;
    std::string& line = first.Bytes();
    for (;;) {
        char byte = 0;
        DWORD count = 0;
        const BOOL read = ReadFile(file, &byte, 1, &count, nullptr);
        const DWORD error = GetLastError();
        if (Interrupted()) {
            closeOwn();
            WipeSecret(line);
            throw InterruptedBeforeSending{};
        }
        if (!read && error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
            closeOwn();
            WipeSecret(line);
            throw UsageError("cannot read " + InputFileName(name) + ": " + SystemReason(error));
        }
        if (!read || count == 0 || !first.Take(byte)) {
            closeOwn();
            return std::move(line);
        }
        if (first.Longer(kMaxPasswordLine)) {
            closeOwn();
            WipeSecret(line);
            throw UsageError("the first line of " + InputFileName(name) + " is longer than " +
                             std::to_string(kMaxPasswordLine) + " bytes: no password file");
        }
    }
}

} // namespace httpsms::cli
