#include "cli/RetryFile.h"

#include "cli/Arguments.h"
#include "cli/UsageError.h"

#include <functional>

namespace httpsms::cli {

std::string CannotWrite(const std::string& name, const std::string& reason) {
    return "cannot write " + ShownName(name) + ": " + reason;
}

bool RetryFile::Write(const std::vector<Text>& lines, const TextEncoding& encoding,
                      std::FILE* err) {
    Text text;
    for (const Text& line : lines) {
        text += line;
        text += '\n';
    }
    // Whole, so that a UTF-16 file has its line breaks in UTF-16 too.
    return Replace(text.empty() ? std::string() : encoding.FileFromCodePage950(text), err);
}

namespace {

struct Named {
    const char* option;
    const std::optional<std::string>& name;
    const RetryFile* file;
};

// One wording for the refusal, whether the names or the open files showed
// it. `isOwn` tells whether a retry file is the log or the table at `own`;
// `areOne` whether the two retry files are one.
void RefuseOverlaps(const SendOptions& options,
                    const std::function<bool(const Named&, const std::filesystem::path&)>& isOwn,
                    bool areOne, const RetryFile* failed, const RetryFile* unsure) {
    for (const Named retry : {Named{"--failed-to", options.failedTo, failed},
                              Named{"--unsure-to", options.unsureTo, unsure}}) {
        if (!retry.name) {
            continue;
        }
        for (const char* own : {"SMSLog.txt", "ErrCode.txt"}) {
            if (isOwn(retry, PathOfArgument(options.directory) / own)) {
                throw UsageError(std::string(retry.option) + " " + ShownName(*retry.name) + " is " +
                                 own + (options.directory == "." ? "" : " of -C") +
                                 ": the list of lines to send again would replace it; name "
                                 "another file");
            }
        }
    }
    if (areOne) {
        throw UsageError("--failed-to and --unsure-to name the same file: the lines the gateway "
                         "may have received must stay apart; name two files");
    }
}

} // namespace

void RefuseRetryFilesOverOtherFiles(const SendOptions& options) {
    RefuseOverlaps(
        options,
        [](const Named& retry, const std::filesystem::path& own) {
            return SameFile(PathOfArgument(*retry.name), own);
        },
        options.failedTo && options.unsureTo &&
            SameFile(PathOfArgument(*options.failedTo), PathOfArgument(*options.unsureTo)),
        nullptr, nullptr);
}

void RefuseOpenedRetryFilesOverOtherFiles(const SendOptions& options, const RetryFile* failed,
                                          const RetryFile* unsure) {
    RefuseOverlaps(
        options,
        [](const Named& retry, const std::filesystem::path& own) {
            return retry.file != nullptr && retry.file->IsFileAt(own);
        },
        failed != nullptr && unsure != nullptr && failed->IsSameFileAs(*unsure), failed, unsure);
}

} // namespace httpsms::cli
