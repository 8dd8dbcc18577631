#pragma once
// The command line of httpsms-send, as typed: nothing converted, no file
// read yet.

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace httpsms::cli {

struct SendOptions {
    std::string user;
    std::optional<std::string> message;
    std::optional<std::string> messageFile;
    std::vector<std::string> numbers;
    std::optional<std::string> toFile;
    std::optional<std::string> table;
    std::optional<std::string> numberColumn;
    std::optional<std::string> tableFormat;
    std::optional<std::string> proxy;
    std::optional<std::string> proxyUser;
    std::optional<std::string> passwordFile;
    std::optional<std::string> proxyPasswordFile;
    std::string directory = ".";
    std::optional<std::string> encoding;
    std::optional<std::string> failedTo;
    std::optional<std::string> unsureTo;
    // The reply codes that mean "sent", as typed; empty: replies not judged.
    std::vector<std::string> sentCodes;
    std::optional<std::string> report;
    std::string reportFormat = "csv";
    std::optional<std::size_t> maxParts;
    std::vector<std::string> stopOn; // as typed, like sentCodes
    std::size_t stopAfter = 0;       // 0: never
    bool skipDuplicates = false;
    bool check = false;
    bool quiet = false;
};

struct ParsedCommandLine {
    std::optional<SendOptions> options; // empty when the program is to end
    int exitStatus = 0;                 // then: 0 after --help or --version, 2 otherwise
};

// Writes --help and --version to `out`, refusals to `err`. A password given
// as an option is refused with the reason, before anything else is looked at,
// and its value is never repeated.
ParsedCommandLine ParseCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err);

} // namespace httpsms::cli
