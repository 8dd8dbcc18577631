#include "cli/SendOptions.h"

#include "sending/BuildSettings.h"

#include <CLI/CLI.hpp>
#include <string_view>

namespace httpsms::cli {
namespace {

constexpr const char* kDescription =
    "Sends one SMS to every recipient line through the Korvane gateway, as the httpsms\n"
    "window does: one request a line, blank lines skipped, a 3 s pause after every\n"
    "recipient, each result looked up in ErrCode.txt and appended to SMSLog.txt.\n"
    "Prints one line a recipient: [n/m] LINE  RESULT.\n";

constexpr const char* kFooter =
    "\nPasswords never come from the command line, where every user of the machine can\n"
    "read them. The gateway password is the first line of --password-file FILE, else\n"
    "the variable HTTPSMS_PASSWORD, else it is asked on the terminal without echo.\n"
    "The proxy password likewise: --proxy-password-file, HTTPSMS_PROXY_PASSWORD, the\n"
    "terminal (asked only with --proxy-user).\n"
    "\n"
    "Exit status: 0 every exchange succeeded; 1 at least one exchange failed; 2 bad\n"
    "usage or input (nothing sent, nothing logged); 3 SMSLog.txt or the --failed-to\n"
    "file could not be saved; 130 interrupted by SIGINT or SIGTERM (the exchange in\n"
    "hand is given up and logged, no further recipient is visited, the log is saved).\n"
    "\n"
    "Examples:\n"
    "  httpsms-send -u acme01 --password-file ~/.httpsms-password -m 'Meeting at 3' 0912345678\n"
    "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --failed-to retry.txt\n"
    "  httpsms-send -u acme01 -f notice.txt -t retry.txt --failed-to retry.txt\n"
    "  cut -d, -f2 customers.csv | httpsms-send -u acme01 -f notice.txt -t -\n"
    "  httpsms-send --check -u acme01 -f notice.txt -t numbers.txt\n";

// The options a user might reach for to give a password, and the one to
// name in the refusal. "-p..." covers "-pSECRET" too.
const char* PasswordOptionName(std::string_view argument) {
    const std::string_view name = argument.substr(0, argument.find('='));
    for (const char* gateway : {"--password", "--passwd", "--pass", "--pwd"}) {
        if (name == gateway) {
            return gateway;
        }
    }
    for (const char* proxy : {"--proxy-password", "--proxy-passwd", "--proxy-pass"}) {
        if (name == proxy) {
            return proxy;
        }
    }
    if (argument.starts_with("-p")) {
        return "-p";
    }
    return nullptr;
}

// True when a password option was refused.
bool RefusePasswordOptions(int argc, char** argv, std::FILE* err) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--") {
            return false;
        }
        const char* name = PasswordOptionName(argument);
        if (name == nullptr) {
            continue;
        }
        const bool proxy = std::string_view(name).starts_with("--proxy");
        std::fprintf(err,
                     "httpsms-send: %s is refused: a password on the command line can be read by "
                     "every user of this machine (ps). Use %s or %s FILE, or type it when "
                     "asked.\n",
                     name, proxy ? "HTTPSMS_PROXY_PASSWORD" : "HTTPSMS_PASSWORD",
                     proxy ? "--proxy-password-file" : "--password-file");
        return true;
    }
    return false;
}

std::optional<std::string> IfGiven(const CLI::Option* option, const std::string& value) {
    return option->count() > 0 ? std::optional<std::string>(value) : std::nullopt;
}

struct OptionValues {
    std::string message, messageFile, toFile, proxy, proxyUser, passwordFile, proxyPasswordFile,
        encoding, failedTo;
};

} // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
    ParsedCommandLine parsed;
    if (RefusePasswordOptions(argc, argv, err)) {
        parsed.exitStatus = 2;
        return parsed;
    }
    SendOptions options;
    OptionValues values;
    CLI::App app{kDescription, "httpsms-send"};
    app.footer(kFooter);
    app.get_formatter()->column_width(32);
    app.set_version_flag("--version", std::string("httpsms-send ") + HTTPSMS_VERSION);
    app.add_option("NUMBER", options.numbers,
                   "Recipient lines, one an argument, sent before those of --to-file\n"
                   "(e.g. 0912345678 +886912345678)");
    app.add_option("-u,--user", options.user,
                   "The gateway account's user name; required (e.g. -u acme01)")
        ->required()
        ->type_name("NAME");
    CLI::Option* message = app.add_option("-m,--message", values.message,
                                          "The message; LF or CR LF become CR LF\n"
                                          "(e.g. -m $'Power cut tonight\\nfrom 22:00')")
                               ->type_name("TEXT");
    CLI::Option* messageFile =
        app.add_option("-f,--message-file", values.messageFile,
                       "The message from FILE, '-' for standard input; one final\n"
                       "line break is dropped (e.g. -f notice.txt)")
            ->type_name("FILE");
    message->excludes(messageFile);
    CLI::Option* toFile =
        app.add_option("-t,--to-file", values.toFile,
                       "Recipient lines from FILE, one a line, blanks kept, after\n"
                       "the NUMBER arguments; '-' for standard input (e.g. -t numbers.txt)")
            ->type_name("FILE");
    CLI::Option* passwordFile = app.add_option("--password-file", values.passwordFile,
                                               "The gateway password is the first line of FILE\n"
                                               "(e.g. --password-file ~/.httpsms-password)")
                                    ->type_name("FILE");
    CLI::Option* proxy = app.add_option("--proxy", values.proxy,
                                        "Send through this HTTP proxy; port 8080 when left\n"
                                        "out (e.g. --proxy proxy.lan:3128)")
                             ->type_name("HOST[:PORT]");
    CLI::Option* proxyUser = app.add_option("--proxy-user", values.proxyUser,
                                            "The proxy's user name; its password is asked for\n"
                                            "(e.g. --proxy-user alice)")
                                 ->type_name("NAME")
                                 ->needs(proxy);
    CLI::Option* proxyPasswordFile =
        app.add_option("--proxy-password-file", values.proxyPasswordFile,
                       "The proxy password is the first line of FILE\n"
                       "(e.g. --proxy-password-file ~/.proxy-password)")
            ->type_name("FILE")
            ->needs(proxyUser);
    app.add_option("-C,--directory", options.directory,
                   "Read ErrCode.txt and append to SMSLog.txt in DIR; other\n"
                   "files stay relative to the working directory\n"
                   "(default: the working directory; e.g. -C /srv/sms)")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    CLI::Option* encoding =
        app.add_option("--encoding", values.encoding,
                       "The encoding of arguments, HTTPSMS_* variables and files\n"
                       "(default: the locale's codeset); big5 or cp950 take code\n"
                       "page 950 bytes as they are (e.g. --encoding big5)")
            ->type_name("NAME");
    app.add_flag("--check", options.check,
                 "Read and convert everything, then report recipients, blank\n"
                 "lines, duplicates, odd numbers, message length, SMS parts\n"
                 "and time; send nothing, log nothing (e.g. --check)");
    CLI::Option* failedTo =
        app.add_option("--failed-to", values.failedTo,
                       "After the run, write the recipient lines whose exchange\n"
                       "failed (after an interrupt, also those not reached) to\n"
                       "FILE, ready for -t (e.g. --failed-to retry.txt)")
            ->type_name("FILE");
    app.add_flag("-q,--quiet", options.quiet,
                 "No progress, no summary, no line for a recipient whose\n"
                 "exchange succeeded (e.g. -q in a cron job)");

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return parsed;
    } catch (const CLI::CallForVersion& version) {
        std::fprintf(out, "%s\n", version.what());
        return parsed;
    } catch (const CLI::ParseError& error) {
        std::fprintf(err, "httpsms-send: %s\nRun with --help for more information.\n",
                     error.what());
        parsed.exitStatus = 2;
        return parsed;
    }
    options.message = IfGiven(message, values.message);
    options.messageFile = IfGiven(messageFile, values.messageFile);
    options.toFile = IfGiven(toFile, values.toFile);
    options.proxy = IfGiven(proxy, values.proxy);
    options.proxyUser = IfGiven(proxyUser, values.proxyUser);
    options.passwordFile = IfGiven(passwordFile, values.passwordFile);
    options.proxyPasswordFile = IfGiven(proxyPasswordFile, values.proxyPasswordFile);
    options.encoding = IfGiven(encoding, values.encoding);
    options.failedTo = IfGiven(failedTo, values.failedTo);
    const char* missing = nullptr;
    if (!options.message && !options.messageFile) {
        missing = "no message: give -m TEXT or -f FILE";
    } else if (options.numbers.empty() && !options.toFile) {
        missing = "no recipients: give NUMBER arguments or -t FILE";
    }
    if (missing != nullptr) {
        std::fprintf(err, "httpsms-send: %s\nRun with --help for more information.\n", missing);
        parsed.exitStatus = 2;
        return parsed;
    }
    parsed.options = std::move(options);
    return parsed;
}

} // namespace httpsms::cli
