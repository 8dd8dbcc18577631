#include "cli/Interrupt.h"
#include "cli/InterruptWait.h"
#include "cli/Passwords.h"
#include "cli/Terminal.h"
#include "cli/UsageError.h"
#include "cli/Utf16Units.h"
#include "cli/WindowsCodePages.h"

#include <algorithm>
#include <windows.h>

namespace httpsms::cli {

// The console's own input and output, whatever standard input and output
// are redirected to.
struct Terminal::State {
    HANDLE input = INVALID_HANDLE_VALUE;
    HANDLE output = INVALID_HANDLE_VALUE;
    DWORD savedMode = 0;
    bool echoOff = false;
};

namespace {

HANDLE OpenConsole(const wchar_t* name) {
    return CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

} // namespace

Terminal::Terminal() : m_state(std::make_unique<State>()) {
    m_state->input = OpenConsole(L"CONIN$");
    m_state->output = OpenConsole(L"CONOUT$");
}

Terminal::~Terminal() {
    if (m_state->echoOff) {
        SetConsoleMode(m_state->input, m_state->savedMode);
    }
    for (HANDLE handle : {m_state->input, m_state->output}) {
        if (handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
    }
}

bool Terminal::Open() const {
    DWORD mode = 0;
    // Opening the handles is not enough: GetConsoleMode must also accept the input as a console.
    return m_state->input != INVALID_HANDLE_VALUE && m_state->output != INVALID_HANDLE_VALUE &&
           GetConsoleMode(m_state->input, &mode);
}

void Terminal::Write(const std::string& text) const {
    const std::wstring wide = FromCodePage(GetACP(), text);
    DWORD written = 0;
    WriteConsoleW(m_state->output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

// Keys are read one by one (no line input, hence no echo), so that the wait
// for the next one can end at Ctrl-C: a line read returns only at Enter,
// whatever the console control handler did meanwhile. Ctrl-C stays the
// system's (processed input), which calls that handler.
void Terminal::EchoOff() {
    if (GetConsoleMode(m_state->input, &m_state->savedMode)) {
        const DWORD quiet =
            (m_state->savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT | ENABLE_LINE_INPUT)) |
            ENABLE_PROCESSED_INPUT;
        m_state->echoOff = SetConsoleMode(m_state->input, quiet) != 0;
    }
}

namespace {

void WipeTyped(std::wstring& line) {
    SecureZeroMemory(line.data(), line.size() * sizeof(wchar_t));
    line.clear();
}

// The characters typed up to Enter; Backspace takes back the last one.
// False at the end of the console's input.
bool ReadKeys(HANDLE input, std::wstring& line) {
    for (;;) {
        if (WaitForHandleOrInterrupt(input)) {
            throw InterruptedBeforeSending{};
        }
        INPUT_RECORD record{};
        DWORD count = 0;
        if (!ReadConsoleInputW(input, &record, 1, &count)) {
            return false;
        }
        if (count == 0 || record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) {
            continue;
        }
        const wchar_t unit = record.Event.KeyEvent.uChar.UnicodeChar;
        if (unit == L'\r' || unit == L'\n') {
            return true;
        }
        for (WORD i = 0; i < std::max<WORD>(record.Event.KeyEvent.wRepeatCount, 1); ++i) {
            if (unit == L'\b' && !line.empty()) {
                const bool pair = line.size() >= 2 &&
                                  IsTrailSurrogate(static_cast<char16_t>(line.back())) &&
                                  IsLeadSurrogate(static_cast<char16_t>(line[line.size() - 2]));
                line.resize(line.size() - (pair ? 2 : 1));
            } else if (unit >= L' ' || unit == L'\t') {
                line += unit;
            }
        }
    }
}

} // namespace

// In the ANSI code page, as the password typed is read; a character it
// lacks is refused here, since it would come back as a silent "?".
std::string Terminal::ReadLine() const {
    std::wstring line;
    try {
        ReadKeys(m_state->input, line);
    } catch (...) {
        WipeTyped(line);
        throw;
    }
    if (m_state->echoOff) {
        Write("\r\n");
    }
    char32_t missing = 0;
    std::optional<std::string> bytes = ToCodePage(GetACP(), line, missing);
    WipeTyped(line);
    if (!bytes) {
        throw UsageError("the password typed holds a character the ANSI code page cannot "
                         "represent (give it in a file or in the environment)");
    }
    return std::move(*bytes);
}

bool TerminalAvailable() {
    return Terminal().Open();
}

} // namespace httpsms::cli
