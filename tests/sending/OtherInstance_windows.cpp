#include "tests/sending/OtherInstance.h"

#include <stdexcept>
#include <windows.h>

namespace httpsms {

namespace {

// The program beside this one that holds the lock (instance/HoldLogLock.cpp).
std::wstring HolderPath() {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), MAX_PATH));
    return path.substr(0, path.find_last_of(L"\\/") + 1) + L"hold-log-lock.exe";
}

} // namespace

// The holder tells the test through its output once it holds the lock, and
// appends what comes on its input once that ends.
class OtherInstanceHoldingTheLock::Process {
  public:
    Process(const std::filesystem::path& file, std::string bytes) : m_bytes(std::move(bytes)) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        HANDLE childInput = nullptr;
        HANDLE childOutput = nullptr;
        HANDLE output = nullptr;
        if (!CreatePipe(&childInput, &m_input, &inherited, 0) ||
            !CreatePipe(&output, &childOutput, &inherited, 0)) {
            throw std::runtime_error("CreatePipe failed");
        }
        SetHandleInformation(m_input, HANDLE_FLAG_INHERIT, 0);
        SetHandleInformation(output, HANDLE_FLAG_INHERIT, 0);
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = childInput;
        startup.hStdOutput = childOutput;
        startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
        const std::wstring holder = HolderPath();
        std::wstring commandLine = L"\"" + holder + L"\" \"" + file.wstring() + L"\"";
        const bool started = CreateProcessW(holder.c_str(), commandLine.data(), nullptr, nullptr,
                                            TRUE, 0, nullptr, nullptr, &startup, &m_child);
        CloseHandle(childInput);
        CloseHandle(childOutput);
        char byte = 0;
        DWORD read = 0;
        m_locked =
            started && ReadFile(output, &byte, 1, &read, nullptr) && read == 1 && byte == 'y';
        CloseHandle(output);
        if (!started) {
            m_child = PROCESS_INFORMATION{};
        }
    }
    ~Process() { Release(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool Locked() const { return m_locked; }

    bool Release() {
        if (m_input != nullptr) {
            DWORD written = 0;
            WriteFile(m_input, m_bytes.data(), static_cast<DWORD>(m_bytes.size()), &written,
                      nullptr);
            CloseHandle(m_input);
            m_input = nullptr;
        }
        if (m_child.hProcess != nullptr) {
            DWORD status = 1;
            if (WaitForSingleObject(m_child.hProcess, 30000) == WAIT_OBJECT_0) {
                GetExitCodeProcess(m_child.hProcess, &status);
            } else {
                TerminateProcess(m_child.hProcess, 1);
            }
            CloseHandle(m_child.hProcess);
            CloseHandle(m_child.hThread);
            m_child = PROCESS_INFORMATION{};
            m_appended = status == 0;
        }
        return m_appended;
    }

  private:
    std::string m_bytes;
    HANDLE m_input = nullptr;
    PROCESS_INFORMATION m_child{};
    bool m_locked = false;
    bool m_appended = false;
};

OtherInstanceHoldingTheLock::OtherInstanceHoldingTheLock(const std::filesystem::path& file,
                                                         std::string bytes)
    : m_process(std::make_unique<Process>(file, std::move(bytes))) {}

OtherInstanceHoldingTheLock::~OtherInstanceHoldingTheLock() = default;

bool OtherInstanceHoldingTheLock::Locked() const {
    return m_process->Locked();
}

bool OtherInstanceHoldingTheLock::Release() {
    return m_process->Release();
}

} // namespace httpsms
