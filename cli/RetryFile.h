#pragma once
// The files of recipient lines to send again (--failed-to, --unsure-to):
// opened before the first request, so that a run never sends what it could
// not list afterwards, and written when the run ends.

#include "cli/SendOptions.h"
#include "cli/TextEncoding.h"
#include "sending/FileDescriptor.h"

#include <cstdio>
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

    // The lines, one a line in `encoding`, in place of what the file held.
    // False, with the reason on `err`, when they could not all be written.
    bool Write(const std::vector<Text>& lines, const TextEncoding& encoding, std::FILE* err);

  private:
    std::string m_name;
    FileDescriptor m_file;
};

// Why RetryFile(name) would fail, found without creating anything.
std::optional<std::string> RetryFileProblem(const std::string& name);

// Throws UsageError when --failed-to or --unsure-to names the log, the
// result-code table or the other one: the same file however it is spelt.
void RefuseRetryFilesOverOtherFiles(const SendOptions& options);

} // namespace httpsms::cli
