#include "cli/ConsoleOutput.h"
#include "cli/StandardStreams.h"
#include "cli/WindowsCodePages.h"

#include <fcntl.h>
#include <io.h>
#include <string>
#include <thread>

namespace httpsms::cli {
namespace {

bool g_inputClosed = false;

// The C runtime writes bytes to a console with WriteFile, which shows them
// in the console's code page, not the program's. So standard output and
// error, where they are a console, write into one pipe instead (one, so
// that their lines keep their order), and a thread puts what comes out on
// the console as UTF-16.
struct ConsoleRelay {
    HANDLE console = INVALID_HANDLE_VALUE;
    HANDLE pipe = INVALID_HANDLE_VALUE;
    int saved[3] = {-1, -1, -1};
    std::thread thread;
    bool failed = false;
};

// Never destroyed: a program that ends without ConsoleOutputWritten would
// otherwise end in std::terminate over the thread still joinable.
ConsoleRelay& g_relay = *new ConsoleRelay;

HANDLE HandleOfDescriptor(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool IsConsole(HANDLE handle) {
    DWORD mode = 0;
    return handle != INVALID_HANDLE_VALUE && handle != nullptr && GetConsoleMode(handle, &mode);
}

bool WriteWhole(HANDLE console, const std::wstring& text) {
    std::size_t at = 0;
    while (at < text.size()) {
        DWORD written = 0;
        if (!WriteConsoleW(console, text.data() + at, static_cast<DWORD>(text.size() - at),
                           &written, nullptr) ||
            written == 0) {
            return false;
        }
        at += written;
    }
    return true;
}

// Reads to the pipe's end even after a failed write, so that no writer is
// left blocked on a full pipe.
void Relay() {
    const UINT codePage = GetACP();
    std::string pending;
    char buffer[4096];
    DWORD got = 0;
    // A write of nothing reads as nothing; only the pipe's end stops it.
    while (ReadFile(g_relay.pipe, buffer, sizeof buffer, &got, nullptr)) {
        pending.append(buffer, got);
        const std::size_t whole = WholeCharacters(codePage, pending);
        if (!WriteWhole(g_relay.console, FromCodePage(codePage, pending.substr(0, whole)))) {
            g_relay.failed = true;
        }
        pending.erase(0, whole);
    }
    if (!pending.empty() && !WriteWhole(g_relay.console, FromCodePage(codePage, pending))) {
        g_relay.failed = true;
    }
}

void StartConsoleRelay() {
    if (!IsConsole(HandleOfDescriptor(1)) && !IsConsole(HandleOfDescriptor(2))) {
        return;
    }
    HANDLE writeEnd = INVALID_HANDLE_VALUE;
    if (!CreatePipe(&g_relay.pipe, &writeEnd, nullptr, 0)) {
        return;
    }
    const int writer = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_TEXT);
    if (writer < 0) {
        CloseHandle(writeEnd);
        CloseHandle(g_relay.pipe);
        return;
    }
    for (const int fd : {1, 2}) {
        if (IsConsole(HandleOfDescriptor(fd))) {
            g_relay.saved[fd] = _dup(fd);
            if (g_relay.saved[fd] >= 0) {
                _dup2(writer, fd);
            }
        }
    }
    _close(writer);
    // The copy's handle: _dup2 closed the one the descriptor had.
    g_relay.console =
        HandleOfDescriptor(g_relay.saved[1] >= 0 ? g_relay.saved[1] : g_relay.saved[2]);
    // Unbuffered, as on the console: the progress line shows at once.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    g_relay.thread = std::thread(Relay);
}

} // namespace

// A handle Windows did not give stays without a stand-in: the C runtime
// already fails every write to it, and no file the program opens can take
// its place, as a descriptor number can on Linux.
void HoldClosedStandardStreams() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    g_inputClosed = input == nullptr || input == INVALID_HANDLE_VALUE;
    StartConsoleRelay();
}

bool StandardInputClosed() {
    return g_inputClosed;
}

// Puts the console's descriptors back, which closes the pipe's last write
// end, and waits for the relay to write out what is left.
bool ConsoleOutputWritten() {
    if (!g_relay.thread.joinable()) {
        return true;
    }
    for (const int fd : {1, 2}) {
        if (g_relay.saved[fd] >= 0) {
            _dup2(g_relay.saved[fd], fd);
        }
    }
    g_relay.thread.join();
    // Only now: the relay writes to the handle of one of them to its end.
    for (const int fd : {1, 2}) {
        if (g_relay.saved[fd] >= 0) {
            _close(g_relay.saved[fd]);
            g_relay.saved[fd] = -1;
        }
    }
    CloseHandle(g_relay.pipe);
    return !g_relay.failed;
}

HANDLE OriginalHandleOf(std::FILE* stream) {
    const int fd = _fileno(stream);
    if (fd >= 1 && fd <= 2 && g_relay.saved[fd] >= 0) {
        return HandleOfDescriptor(g_relay.saved[fd]);
    }
    return HandleOfDescriptor(fd);
}

std::size_t WholeCharacters(UINT codePage, std::string_view bytes) {
    if (codePage == CP_UTF8) {
        // Back over the continuation bytes at the end to the lead byte, and
        // keep the sequence only if all of it is there.
        std::size_t start = bytes.size();
        while (start > 0 && bytes.size() - start < 4 &&
               (static_cast<unsigned char>(bytes[start - 1]) & 0xC0) == 0x80) {
            --start;
        }
        if (start == 0) {
            return bytes.size();
        }
        const auto lead = static_cast<unsigned char>(bytes[start - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        return bytes.size() - (start - 1) < length ? start - 1 : bytes.size();
    }
    std::size_t at = 0;
    while (at < bytes.size()) {
        const bool lead = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(bytes[at]));
        if (lead && at + 1 == bytes.size()) {
            return at;
        }
        at += lead ? 2 : 1;
    }
    return bytes.size();
}

} // namespace httpsms::cli
