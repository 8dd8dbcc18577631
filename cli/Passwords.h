#pragma once
// Where a password comes from: never the command line, which every user of
// the machine can read. A password file's first line, else the environment,
// else a question on the terminal with echo off. The bytes come back
// unconverted; the caller puts them through the encoding edge as a secret.

#include <optional>
#include <string>

namespace httpsms::cli {

struct PasswordSource {
    std::optional<std::string> file; // --password-file and the like
    const char* environmentName;     // "HTTPSMS_PASSWORD"
    std::string prompt;              // "Korvane password: "
};

struct ReadPassword {
    std::string bytes;
    std::string placeName; // for a refusal: "the password from HTTPSMS_PASSWORD"
    bool fromTerminal = false;
    bool fromFile = false; // a password file's first line, its byte order mark kept
};

// Throws UsageError when the file cannot be read or when no source is
// there (no file, no variable, no terminal). Throws
// InterruptedBeforeSending when a signal comes while the terminal is asked;
// echo is then back on.
ReadPassword TakePassword(const PasswordSource& source);

// Whether TakePassword would ask the terminal, and could.
bool WouldAskTerminal(const PasswordSource& source);
bool TerminalAvailable();

} // namespace httpsms::cli
