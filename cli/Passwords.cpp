#include "cli/Passwords.h"

#include "cli/Arguments.h"
#include "cli/InputFiles.h"
#include "cli/Interrupt.h"
#include "cli/PasswordFile.h"
#include "cli/Terminal.h"
#include "cli/UsageError.h"

namespace httpsms::cli {

// Repeats the order of TakePassword without reading anything, so the two must be changed together.
bool WouldAskTerminal(const PasswordSource& source) {
    return !source.file && !EnvironmentValue(source.environmentName);
}

ReadPassword TakePassword(const PasswordSource& source) {
    ReadPassword password;
    if (source.file) {
        password.bytes = ReadPasswordLine(*source.file);
        password.placeName = "the password in " + InputFileName(*source.file);
        password.fromFile = true;
        return password;
    }
    if (std::optional<std::string> value = EnvironmentValue(source.environmentName)) {
        password.bytes = std::move(*value);
        password.placeName = std::string("the password from ") + source.environmentName;
        return password;
    }
    Terminal terminal;
    if (!terminal.Open()) {
        throw UsageError(std::string("no password: set ") + source.environmentName +
                         ", give a password file, or run on a terminal to be asked");
    }
    terminal.EchoOff();
    terminal.Write(source.prompt);
    password.bytes = terminal.ReadLine();
    if (password.bytes.ends_with('\r')) {
        password.bytes.pop_back();
    }
    password.placeName = "the password typed";
    password.fromTerminal = true;
    return password;
}

} // namespace httpsms::cli
