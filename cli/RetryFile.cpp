#include "cli/RetryFile.h"

#include "cli/Arguments.h"
#include "cli/UsageError.h"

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

void RefuseRetryFilesOverOtherFiles(const SendOptions& options) {
    struct Named {
        const char* option;
        const std::optional<std::string>& name;
    };
    for (const Named retry :
         {Named{"--failed-to", options.failedTo}, Named{"--unsure-to", options.unsureTo}}) {
        if (!retry.name) {
            continue;
        }
        for (const char* own : {"SMSLog.txt", "ErrCode.txt"}) {
            if (SameFile(PathOfArgument(*retry.name), PathOfArgument(options.directory) / own)) {
                throw UsageError(std::string(retry.option) + " " + ShownName(*retry.name) + " is " +
                                 own + (options.directory == "." ? "" : " of -C") +
                                 ": the list of lines to send again would replace it; name "
                                 "another file");
            }
        }
    }
    if (options.failedTo && options.unsureTo &&
        SameFile(PathOfArgument(*options.failedTo), PathOfArgument(*options.unsureTo))) {
        throw UsageError("--failed-to and --unsure-to name the same file: the lines the gateway "
                         "may have received must stay apart; name two files");
    }
}

} // namespace httpsms::cli
