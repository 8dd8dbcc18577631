#include "cli/SendOptions.h"

#include "sending/BuildSettings.h"

#include <CLI/CLI.hpp>
#include <deque>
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

// Optional texts: CLI11 fills a plain string, and only an option that was
// given becomes a value, so "-m ''" stays apart from no -m at all.
class OptionalTexts {
  public:
    CLI::Option* Add(CLI::App& app, const char* names, std::optional<std::string>& target,
                     const char* typeName, const char* help) {
        Slot& slot = m_slots.emplace_back();
        slot.target = &target;
        slot.option = app.add_option(names, slot.value, help)->type_name(typeName);
        return slot.option;
    }

    void Fill() {
        for (Slot& slot : m_slots) {
            if (slot.option->count() > 0) {
                *slot.target = slot.value;
            }
        }
    }

  private:
    struct Slot {
        CLI::Option* option = nullptr;
        std::string value;
        std::optional<std::string>* target = nullptr;
    };
    std::deque<Slot> m_slots; // a deque, so the values CLI11 writes to stay put
};

void AddTextOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    app.add_option("NUMBER", options.numbers,
                   "Recipient lines, one an argument, sent before those of --to-file\n"
                   "(e.g. 0912345678 +886912345678)");
    app.add_option("-u,--user", options.user,
                   "The gateway account's user name; required (e.g. -u acme01)")
        ->required()
        ->type_name("NAME");
    CLI::Option* message = texts.Add(app, "-m,--message", options.message, "TEXT",
                                     "The message; LF or CR LF become CR LF\n"
                                     "(e.g. -m $'Power cut tonight\\nfrom 22:00')");
    message->excludes(texts.Add(app, "-f,--message-file", options.messageFile, "FILE",
                                "The message from FILE, '-' for standard input; one final\n"
                                "line break is dropped (e.g. -f notice.txt)"));
    texts.Add(app, "-t,--to-file", options.toFile, "FILE",
              "Recipient lines from FILE, one a line, blanks kept, after\n"
              "the NUMBER arguments; '-' for standard input (e.g. -t numbers.txt)");
    texts.Add(app, "--password-file", options.passwordFile, "FILE",
              "The gateway password is the first line of FILE\n"
              "(e.g. --password-file ~/.httpsms-password)");
    CLI::Option* proxy = texts.Add(app, "--proxy", options.proxy, "HOST[:PORT]",
                                   "Send through this HTTP proxy; port 8080 when left\n"
                                   "out (e.g. --proxy proxy.lan:3128)");
    CLI::Option* proxyUser = texts.Add(app, "--proxy-user", options.proxyUser, "NAME",
                                       "The proxy's user name; its password is asked for\n"
                                       "(e.g. --proxy-user alice)");
    proxyUser->needs(proxy);
    texts
        .Add(app, "--proxy-password-file", options.proxyPasswordFile, "FILE",
             "The proxy password is the first line of FILE\n"
             "(e.g. --proxy-password-file ~/.proxy-password)")
        ->needs(proxyUser);
}

void AddRunOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    app.add_option("-C,--directory", options.directory,
                   "Read ErrCode.txt and append to SMSLog.txt in DIR; other\n"
                   "files stay relative to the working directory\n"
                   "(default: the working directory; e.g. -C /srv/sms)")
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    texts.Add(app, "--encoding", options.encoding, "NAME",
              "The encoding of arguments, HTTPSMS_* variables and files\n"
              "(default: the locale's codeset; on Windows the ANSI code page);\n"
              "big5 or cp950 take code page 950 bytes as they are\n"
              "(e.g. --encoding big5)");
    app.add_flag("--check", options.check,
                 "Read and convert everything, then report recipients, blank\n"
                 "lines, duplicates, odd numbers, message length, SMS parts\n"
                 "and time; send nothing, log nothing (e.g. --check)");
    texts.Add(app, "--failed-to", options.failedTo, "FILE",
              "After the run, write the recipient lines whose exchange\n"
              "failed (after an interrupt, also those not reached) to\n"
              "FILE, ready for -t (e.g. --failed-to retry.txt)");
    app.add_flag("-q,--quiet", options.quiet,
                 "No progress, no summary, no line for a recipient whose\n"
                 "exchange succeeded (e.g. -q in a cron job)");
}

const char* MissingInput(const SendOptions& options) {
    if (!options.message && !options.messageFile) {
        return "no message: give -m TEXT or -f FILE";
    }
    if (options.numbers.empty() && !options.toFile) {
        return "no recipients: give NUMBER arguments or -t FILE";
    }
    return nullptr;
}

ParsedCommandLine Refused(std::FILE* err, const char* reason) {
    std::fprintf(err, "httpsms-send: %s\nRun with --help for more information.\n", reason);
    ParsedCommandLine parsed;
    parsed.exitStatus = 2;
    return parsed;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
    if (RefusePasswordOptions(argc, argv, err)) {
        ParsedCommandLine parsed;
        parsed.exitStatus = 2;
        return parsed;
    }
    SendOptions options;
    OptionalTexts texts;
    CLI::App app{kDescription, "httpsms-send"};
    app.footer(kFooter);
    app.get_formatter()->column_width(32);
    app.set_version_flag("--version", std::string("httpsms-send ") + HTTPSMS_VERSION);
    AddTextOptions(app, options, texts);
    AddRunOptions(app, options, texts);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return {};
    } catch (const CLI::CallForVersion& version) {
        std::fprintf(out, "%s\n", version.what());
        return {};
    } catch (const CLI::ParseError& error) {
        return Refused(err, error.what());
    }
    texts.Fill();
    if (const char* missing = MissingInput(options)) {
        return Refused(err, missing);
    }
    ParsedCommandLine parsed;
    parsed.options = std::move(options);
    return parsed;
}

} // namespace httpsms::cli
