#include "sending/Secrets.h"
#include "tests/support/TempDirectory.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <windows.h>

namespace httpsms {
namespace {

struct Ended {
    DWORD status = 0;
    std::string output;
};

// Runs the program beside this one that raises an uncaught exception, its
// output into a file, so that a debugger the system starts for it (which
// keeps running) cannot hold the test up past the wait.
Ended RunRaiseUncaught(const std::wstring& arguments) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"raise-uncaught.exe";
    const TempDirectory directory;
    const std::filesystem::path outputFile = directory.Path() / "output.txt";
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    const HANDLE output = CreateFileW(outputFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                      &inherited, CREATE_ALWAYS, 0, nullptr);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdError = output;
    startup.hStdOutput = output;
    PROCESS_INFORMATION process{};
    std::wstring commandLine = L"\"" + path + L"\" " + arguments;
    EXPECT_TRUE(CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                               nullptr, &startup, &process));
    CloseHandle(output);
    Ended ended;
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        ADD_FAILURE() << "still running after 30 s: a debugger or a report holds it";
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, 5000);
    }
    GetExitCodeProcess(process.hProcess, &ended.status);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    ended.output = ReadFileBytes(outputFile);
    return ended;
}

// No report, no dialog and no debugger gets to the memory of a program that
// crashes; it ends at once with the exception's code as its status.
TEST(KeepSecretsOutOfCoreDumpsTest, ACrashEndsWithItsCodeAndNoReport) {
    const Ended ended = RunRaiseUncaught(L"--keeping-secrets");
    EXPECT_EQ(ended.status, 0xE0C0FFEEu);
    EXPECT_EQ(ended.output, "");
}

} // namespace
} // namespace httpsms
