// Holds the activity log's lock as another instance's save does: opens the
// file named by its argument (made when missing), locks it whole, says "y"
// (or "n" when it cannot) on its output, then appends all its input once
// that ends, and exits 0 when it did.

#include <string>
#include <windows.h>

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        return 2;
    }
    const HANDLE file = CreateFileW(argv[1], FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    OVERLAPPED whole{};
    const bool locked = file != INVALID_HANDLE_VALUE &&
                        LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK, 0, MAXDWORD, MAXDWORD, &whole);
    const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
    DWORD written = 0;
    if (!WriteFile(output, locked ? "y" : "n", 1, &written, nullptr) || !locked) {
        return 1;
    }
    CloseHandle(output);
    std::string bytes;
    char buffer[256];
    DWORD read = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &read, nullptr) &&
           read > 0) {
        bytes.append(buffer, read);
    }
    const bool appended =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    return appended ? 0 : 1;
}
