#include "cli/Arguments.h"
#include "cli/FileAccess.h"
#include "cli/RetryFile.h"
#include "cli/WindowsErrors.h"

#include <windows.h>

namespace httpsms::cli {
namespace {

// Owns one handle, so that no way out of a function leaves a file open.
class Handle {
  public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (IsOpen()) {
            CloseHandle(m_handle);
        }
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    bool IsOpen() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

  private:
    HANDLE m_handle;
};

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// Asks for no access, so that a file open elsewhere or without our rights
// can still be told apart; a folder needs the backup flag to be opened.
HANDLE OpenForIdentity(const std::filesystem::path& path) {
    return CreateFileW(path.c_str(), 0, kShareAll, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

bool SameIdentity(const BY_HANDLE_FILE_INFORMATION& one, const BY_HANDLE_FILE_INFORMATION& other) {
    return one.dwVolumeSerialNumber == other.dwVolumeSerialNumber &&
           one.nFileIndexHigh == other.nFileIndexHigh && one.nFileIndexLow == other.nFileIndexLow;
}

// Whether two handles are one file; false when either cannot tell.
bool SameIdentity(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION one{};
    BY_HANDLE_FILE_INFORMATION other{};
    return GetFileInformationByHandle(first, &one) && GetFileInformationByHandle(second, &other) &&
           SameIdentity(one, other);
}

bool SameFileIdentity(const std::filesystem::path& a, const std::filesystem::path& b) {
    const Handle first(OpenForIdentity(a));
    const Handle second(OpenForIdentity(b));
    return first.IsOpen() && second.IsOpen() && SameIdentity(first.Get(), second.Get());
}

bool NamesEqualIgnoringCase(const std::wstring& first, const std::wstring& second) {
    return CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

std::filesystem::path FolderOf(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

// Before the file is there: one name in one folder, the folder known by its
// identity, so that an 8.3 name, another drive letter or a \\?\ prefix of
// it is the same folder. The file's own name may still be spelt otherwise;
// the identity of the open files settles that later.
bool SameNameInOneFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
    if (!NamesEqualIgnoringCase(a.filename().wstring(), b.filename().wstring())) {
        return false;
    }
    if (SameFileIdentity(FolderOf(a), FolderOf(b))) {
        return true;
    }
    std::error_code ignored;
    return NamesEqualIgnoringCase(
        std::filesystem::weakly_canonical(AbsolutePath(a), ignored).wstring(),
        std::filesystem::weakly_canonical(AbsolutePath(b), ignored).wstring());
}

// Tells why the last call failed; false, for the caller to return.
bool WriteFailed(const std::string& name, std::FILE* err) {
    std::fprintf(err, "httpsms-send: %s\n",
                 CannotWrite(name, SystemReason(GetLastError())).c_str());
    return false;
}

} // namespace

struct RetryFile::File {
    explicit File(HANDLE opened) : handle(opened) {}
    Handle handle;
};

// Names are not a file's identity on Windows (8.3 names, case, links): the
// volume's serial number and the file's index on it are.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    const Handle first(OpenForIdentity(a));
    const Handle second(OpenForIdentity(b));
    if (first.IsOpen() && second.IsOpen()) {
        return SameIdentity(first.Get(), second.Get());
    }
    return SameNameInOneFolder(a, b);
}

bool RetryFile::IsFileAt(const std::filesystem::path& path) const {
    const Handle named(OpenForIdentity(path));
    return named.IsOpen() && SameIdentity(m_file->handle.Get(), named.Get());
}

bool RetryFile::IsSameFileAs(const RetryFile& other) const {
    return SameIdentity(m_file->handle.Get(), other.m_file->handle.Get());
}

// OPEN_ALWAYS keeps what the file holds until the run has its lines; only
// a disk file is taken (not a console, a pipe or NUL).
RetryFile::RetryFile(std::string name)
    : m_name(std::move(name)),
      m_file(std::make_unique<File>(CreateFileW(PathOfArgument(m_name).c_str(), GENERIC_WRITE,
                                                FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                                OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    if (!m_file->handle.IsOpen()) {
        throw RetryFileError(CannotWrite(m_name, SystemReason(GetLastError())));
    }
    if (GetFileType(m_file->handle.Get()) != FILE_TYPE_DISK) {
        throw RetryFileError(CannotWrite(m_name, "not a regular file"));
    }
}

RetryFile::~RetryFile() = default;

// Written from the start, then cut where the lines end.
bool RetryFile::Replace(const std::string& bytes, std::FILE* err) {
    const HANDLE file = m_file->handle.Get();
    LARGE_INTEGER start{};
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
        return WriteFailed(m_name, err);
    }
    if (!Append(bytes, err)) {
        return false;
    }
    if (!SetEndOfFile(file)) {
        return WriteFailed(m_name, err);
    }
    return true;
}

bool RetryFile::Append(const std::string& bytes, std::FILE* err) {
    const HANDLE file = m_file->handle.Get();
    std::size_t done = 0;
    while (done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1 << 20));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data() + done, chunk, &written, nullptr) || written == 0) {
            return WriteFailed(m_name, err);
        }
        done += written;
    }
    return true;
}

std::optional<std::string> RetryFileProblem(const std::string& name) {
    const std::filesystem::path path = PathOfArgument(name);
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            return CannotWrite(name, "not a regular file");
        }
        const Handle opened(CreateFileW(path.c_str(), GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!opened.IsOpen()) {
            return CannotWrite(name, SystemReason(GetLastError()));
        }
        if (GetFileType(opened.Get()) != FILE_TYPE_DISK) {
            return CannotWrite(name, "not a regular file");
        }
        return std::nullopt;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) {
        return CannotWrite(name, SystemReason(error));
    }
    // Windows tells little of a folder's rights without trying: one that
    // is there is taken as writable.
    const DWORD folderAttributes = GetFileAttributesW(FolderOf(path).c_str());
    if (folderAttributes == INVALID_FILE_ATTRIBUTES ||
        (folderAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        return CannotWrite(name, SystemReason(ERROR_PATH_NOT_FOUND));
    }
    return std::nullopt;
}

} // namespace httpsms::cli
