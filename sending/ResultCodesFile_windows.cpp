#include "sending/Failure.h"
#include "sending/FileHandle.h"
#include "sending/ResultCodesFile.h"

#include <algorithm>

namespace httpsms {
namespace {

[[noreturn]] void FailToOpen() {
    throw Failure::File("Cannot open file ErrCode.txt");
}

// FILE_SHARE_READ alone: a program that has the table open for writing
// makes the open fail, and none can open it for writing while it is read.
// A directory fails the open; a pipe fails like a missing file.
FileHandle OpenForReading(const std::filesystem::path& path) {
    FileHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsOpen()) {
        FailToOpen();
    }
    const DWORD type = GetFileType(file.Get());
    if (type != FILE_TYPE_DISK && type != FILE_TYPE_CHAR) {
        FailToOpen();
    }
    return file;
}

// A device has no size, and gives nothing, as on Linux.
std::size_t SizeOf(const FileHandle& file) {
    if (GetFileType(file.Get()) != FILE_TYPE_DISK) {
        return 0;
    }
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.Get(), &size)) {
        FailToOpen();
    }
    return static_cast<std::size_t>(size.QuadPart);
}

} // namespace

Text ReadResultCodesFile(const std::filesystem::path& path) {
    const FileHandle file = OpenForReading(path);
    Text content(SizeOf(file), '\0');
    std::size_t filled = 0;
    while (filled < content.size()) {
        const auto chunk =
            static_cast<DWORD>(std::min<std::size_t>(content.size() - filled, 1 << 20));
        DWORD got = 0;
        if (!ReadFile(file.Get(), content.data() + filled, chunk, &got, nullptr)) {
            FailToOpen();
        }
        if (got == 0) {
            break;
        }
        filled += got;
    }
    content.resize(filled);
    return content;
}

} // namespace httpsms
