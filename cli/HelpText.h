#pragma once
// The parts of --help that are typed or read in the platform's own shell:
// sh on Linux, cmd.exe on Windows (quoting, line continuations, the home
// folder, what a pipe is fed by, how an interrupt shows in the exit status).

namespace httpsms::cli {

struct ShellHelp {
    // How an interrupt shows, ending the footer's "Exit status:" paragraph.
    const char* interruptStatus;
    const char* examples; // the footer's last paragraph, from "Examples:"
    const char* messageExample;
    const char* passwordFileExample;
    const char* proxyPasswordFileExample;
    const char* directoryExample;
    const char* tableExample;
    const char* numberColumnExample;
    const char* defaultEncoding; // what --encoding is without the option
};

const ShellHelp& PlatformHelp();

} // namespace httpsms::cli
