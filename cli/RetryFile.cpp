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

using IsOwnFile = std::function<bool(const Named&, const std::filesystem::path&)>;
using AreOneFile = std::function<bool(const Named&, const Named&)>;

// Own files: the log, ErrCode.txt and the --table file; the report, written
// as the run goes on, also not over the -t file (standard input aside).
void RefuseOverOwnFiles(const SendOptions& options, const Named& named, const IsOwnFile& isOwn) {
    for (const char* own : {"SMSLog.txt", "ErrCode.txt"}) {
        if (isOwn(named, PathOfArgument(options.directory) / own)) {
            throw UsageError(std::string(named.option) + " " + ShownName(*named.name) + " is " +
                             own + (options.directory == "." ? "" : " of -C") + ": " +
                             (named.option == std::string("--report")
                                  ? "the report"
                                  : "the list of lines to send again") +
                             " would replace it; name another file");
        }
    }
    if (named.option == std::string("--report") && options.toFile && *options.toFile != "-" &&
        isOwn(named, PathOfArgument(*options.toFile))) {
        throw UsageError("--report " + ShownName(*named.name) +
                         " is the -t file: the report would replace the recipients; name "
                         "another file");
    }
    // A retry file may rewrite the -t list it came from, never the table,
    // whose other columns the bare numbers would replace.
    if (options.table && *options.table != "-" && isOwn(named, PathOfArgument(*options.table))) {
        throw UsageError(
            std::string(named.option) + " " + ShownName(*named.name) + " is the --table file: " +
            (named.option == std::string("--report") ? "the report" : "the lines to send again") +
            " would replace the table and its columns; name another file");
    }
}

// One wording for the refusal, whether the names or the open files showed
// it. `isOwn` tells whether a file is the log or the table at `own`;
// `areOne` whether two of the run's files are one.
void RefuseOverlaps(const SendOptions& options, const IsOwnFile& isOwn, const AreOneFile& areOne,
                    const RetryFile* failed, const RetryFile* unsure, const RetryFile* report) {
    const Named named[] = {Named{"--failed-to", options.failedTo, failed},
                           Named{"--unsure-to", options.unsureTo, unsure},
                           Named{"--report", options.report, report}};
    for (const Named& one : named) {
        if (one.name) {
            RefuseOverOwnFiles(options, one, isOwn);
        }
    }
    if (named[0].name && named[1].name && areOne(named[0], named[1])) {
        throw UsageError("--failed-to and --unsure-to name the same file: the lines the gateway "
                         "may have received must stay apart; name two files");
    }
    for (const Named& retry : {named[0], named[1]}) {
        if (retry.name && named[2].name && areOne(retry, named[2])) {
            throw UsageError(std::string("--report and ") + retry.option +
                             " name the same file: name two files");
        }
    }
}

} // namespace

void RefuseRetryFilesOverOtherFiles(const SendOptions& options) {
    RefuseOverlaps(
        options,
        [](const Named& retry, const std::filesystem::path& own) {
            return SameFile(PathOfArgument(*retry.name), own);
        },
        [](const Named& one, const Named& other) {
            return SameFile(PathOfArgument(*one.name), PathOfArgument(*other.name));
        },
        nullptr, nullptr, nullptr);
}

void RefuseOpenedRetryFilesOverOtherFiles(const SendOptions& options, const RetryFile* failed,
                                          const RetryFile* unsure, const RetryFile* report) {
    RefuseOverlaps(
        options,
        [](const Named& retry, const std::filesystem::path& own) {
            return retry.file != nullptr && retry.file->IsFileAt(own);
        },
        [](const Named& one, const Named& other) {
            return one.file != nullptr && other.file != nullptr &&
                   one.file->IsSameFileAs(*other.file);
        },
        failed, unsure, report);
}

} // namespace httpsms::cli
