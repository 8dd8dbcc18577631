// The password prompt on a console of the test's own (AllocConsole), fed
// key events as typing gives them: the line the keys make, and Ctrl-C
// ending the wait at once, with no Enter after it.

#include "cli/Interrupt.h"
#include "cli/Terminal.h"

#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <windows.h>

namespace httpsms::cli {
namespace {

// A console of this process alone, so that Ctrl-C reaches no other.
bool OwnConsole() {
    FreeConsole();
    return AllocConsole() != FALSE;
}

void Type(const std::wstring& keys) {
    const HANDLE input =
        CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    for (const wchar_t key : keys) {
        INPUT_RECORD records[2] = {};
        for (int i = 0; i < 2; ++i) {
            records[i].EventType = KEY_EVENT;
            records[i].Event.KeyEvent.bKeyDown = i == 0;
            records[i].Event.KeyEvent.wRepeatCount = 1;
            records[i].Event.KeyEvent.uChar.UnicodeChar = key;
            records[i].Event.KeyEvent.wVirtualKeyCode = LOBYTE(VkKeyScanW(key));
            records[i].Event.KeyEvent.wVirtualScanCode =
                static_cast<WORD>(MapVirtualKeyW(LOBYTE(VkKeyScanW(key)), MAPVK_VK_TO_VSC));
        }
        DWORD written = 0;
        WriteConsoleInputW(input, records, 2, &written);
    }
    CloseHandle(input);
}

DWORD PendingKeys() {
    DWORD count = 0;
    GetNumberOfConsoleInputEvents(GetStdHandle(STD_INPUT_HANDLE), &count);
    return count;
}

TEST(PasswordPromptTest, KeysUpToEnterMakeTheLineBackspaceTakesOneBack) {
    if (!OwnConsole()) {
        GTEST_SKIP() << "no console can be made here";
    }
    Terminal terminal;
    ASSERT_TRUE(terminal.Open());
    terminal.EchoOff();
    Type(L"pa\bw0\r"
         L"after");
    EXPECT_EQ(terminal.ReadLine(), "pw0");
}

// The child waits at the prompt after one key; Ctrl-C must end that wait
// by itself. Without an end the wait would last for good: after 30 s the
// child gives up with its own status, so a fault fails rather than hangs.
TEST(PasswordPromptTest, CtrlCEndsTheWaitAtOnce) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (!OwnConsole()) {
                std::_Exit(3);
            }
            InstallInterruptHandlers();
            Terminal terminal;
            terminal.EchoOff();
            Type(L"p");
            const HANDLE ended = CreateEventW(nullptr, TRUE, FALSE, nullptr);
            std::thread([ended] {
                while (PendingKeys() != 0) {
                    Sleep(1);
                }
                GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
                if (WaitForSingleObject(ended, 30000) != WAIT_OBJECT_0) {
                    std::_Exit(4);
                }
            }).detach();
            try {
                terminal.ReadLine();
            } catch (const InterruptedBeforeSending&) {
                SetEvent(ended);
                std::_Exit(130);
            }
            std::_Exit(1);
        },
        testing::ExitedWithCode(130), "");
}

} // namespace
} // namespace httpsms::cli
