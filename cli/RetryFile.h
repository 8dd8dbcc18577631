#pragma once
// The files of recipient lines to send again (--failed-to, --unsure-to):
// opened before the first request, so that a run never sends what it could
// not list afterwards, and written when the run ends.

#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace httpsms::cli {

struct RetryFileError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class RetryFile {
  public:
    // Creates the file, or opens it without emptying it, since it may be the
    // very file the recipients were read from. A FIFO never blocks the open:
    // only a regular file or a character device is taken. Throws
    // RetryFileError "cannot write NAME: REASON".
    explicit RetryFile(std::string name);
    ~RetryFile();
    RetryFile(const RetryFile&) = delete;
    RetryFile& operator=(const RetryFile&) = delete;

    // The lines, one a line in `encoding`, in place of what the file held.
    // False, with the reason on `err`, when they could not all be written.
    bool Write(const std::vector<Text>& lines, const TextEncoding& encoding, std::FILE* err);

    // Every byte of `bytes` in place of what the file held, or after what
    // was written since; false, with the reason on `err`, when that failed.
    bool Replace(const std::string& bytes, std::FILE* err);
    bool Append(const std::string& bytes, std::FILE* err);

    // Whether the open file is the one `path` names now, or the one `other`
    // has open: by the file's identity (device and inode; on Windows the
    // volume's serial number and the file's index), which no spelling of a
    // name hides. False when `path` names nothing.
    bool IsFileAt(const std::filesystem::path& path) const;
    bool IsSameFileAs(const RetryFile& other) const;

  private:
    // What the file is to the system: a descriptor, or a handle on Windows.
    struct File;

    std::string m_name;
    std::unique_ptr<File> m_file;
};

// "cannot write NAME: REASON", as every refusal of a retry file reads.
std::string CannotWrite(const std::string& name, const std::string& reason);

// Whether `a` and `b` name one file however they are spelt: by the file's
// identity when both exist, otherwise by where they lead (the folder's
// identity and the name in it on Windows, a dangling symbolic link's target
// on Linux), so "./retry.txt" and "retry.txt" are one file before either
// exists. A spelling this cannot see through is found by
// RefuseOpenedRetryFilesOverOtherFiles once the files are open.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Why RetryFile(name) would fail, found without creating anything.
std::optional<std::string> RetryFileProblem(const std::string& name);

// Throws UsageError when --failed-to, --unsure-to or --report names the
// log, the result-code table or another of them, or --report the -t file
// it would write over while the run goes on: the same file however it is
// spelt.
// Before anything is made, by the names (SameFile).
void RefuseRetryFilesOverOtherFiles(const SendOptions& options);

// The same refusal once the retry files are open (made, if need be, but
// nothing emptied) and before the log is: by the identity of the open files,
// so that no spelling of a name lets a list replace the log or the table,
// or one list the other. Either file may be absent (not asked for).
void RefuseOpenedRetryFilesOverOtherFiles(const SendOptions& options, const RetryFile* failed,
                                          const RetryFile* unsure,
                                          const RetryFile* report = nullptr);

} // namespace httpsms::cli
