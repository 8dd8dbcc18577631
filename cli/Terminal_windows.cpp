/*
 * Prompts and reads on the console as UTF-16, while callers see strings in the ANSI code page. The
 * constructor opens both console handles, EchoOff saves the input mode and changes it, and the
 * destructor restores the mode before closing the handles. ReadLine converts the typed line only
 * once it is complete.
 */
#include "cli/Interrupt.h"
#include "cli/Passwords.h"
#include "cli/Terminal.h"
#include "cli/UsageError.h"
#include "cli/WindowsCodePages.h"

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

void Terminal::EchoOff() {
    if (GetConsoleMode(m_state->input, &m_state->savedMode)) {
        // Line input makes a read wait for Enter, and processed input leaves Ctrl+C to the system
        // instead of delivering it as a character.
        const DWORD quiet = (m_state->savedMode & ~static_cast<DWORD>(ENABLE_ECHO_INPUT)) |
                            ENABLE_LINE_INPUT | ENABLE_PROCESSED_INPUT;
        m_state->echoOff = SetConsoleMode(m_state->input, quiet) != 0;
    }
}

// In the ANSI code page, as the password typed is read; a character it
// lacks is refused here, since it would come back as a silent "?".
std::string Terminal::ReadLine() const {
    std::wstring line;
    for (;;) {
        wchar_t unit = 0;
        DWORD count = 0;
        const BOOL read = ReadConsoleW(m_state->input, &unit, 1, &count, nullptr);
        // Looked at before the read's own result, so that an interrupt is not taken for the end of
        // the line.
        if (Interrupted()) {
            throw InterruptedBeforeSending{};
        }
        if (!read || count == 0 || unit == L'\n') {
            break;
        }
        line += unit;
    }
    // With echo off the console shows no line break for Enter, so it is written here.
    if (m_state->echoOff) {
        Write("\r\n");
    }
    char32_t missing = 0;
    std::optional<std::string> bytes = ToCodePage(GetACP(), line, missing);
    // The message leaves out the character in `missing`, which is part of a password.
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
