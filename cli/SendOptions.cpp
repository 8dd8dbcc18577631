#include "cli/SendOptions.h"

#include "cli/HelpText.h"
#include "sending/BuildSettings.h"

#include <CLI/CLI.hpp>
#include <deque>
#include <string_view>

namespace httpsms::cli {
namespace {

constexpr const char* kDescription =
    "Sends one SMS to every recipient line through the Korvane gateway, as the\n"
    "httpsms window does: one request a line, blank lines skipped, a 3 s pause\n"
    "after every recipient, each result looked up in ErrCode.txt and appended to\n"
    "SMSLog.txt. Prints one line a recipient: [n/m] LINE  RESULT.\n";

constexpr const char* kFooterStart =
    "\nPasswords never come from the command line, where every user of the machine\n"
    "can read them. The gateway password is the first line of --password-file\n"
    "FILE, else the variable HTTPSMS_PASSWORD, else it is asked on the terminal\n"
    "without echo. The proxy password likewise: --proxy-password-file,\n"
    "HTTPSMS_PROXY_PASSWORD, the terminal (asked only with --proxy-user).\n"
    "\n"
    "A failed exchange whose request was written whole may still have reached\n"
    "the gateway: such a line goes to --unsure-to, never to --failed-to, and is\n"
    "named as \"the gateway may have received it: check before sending again\".\n"
    "\n";

constexpr const char* kExitStatus =
    "Exit status: 0 every recipient sent; 1 at least one exchange failed, was\n"
    "refused (--sent-code) or may have reached the gateway, or --stop-on or\n"
    "--stop-after ended the run; 2 bad usage or input (nothing sent, nothing\n"
    "logged); 3 SMSLog.txt, a --failed-to, --unsure-to or --report file or the\n"
    "output could not be written; ";

std::string Footer() {
    const ShellHelp& shell = PlatformHelp();
    return std::string(kFooterStart) + kExitStatus + shell.interruptStatus + "\n" + shell.examples;
}

// Thrown by an option a user might reach for to give a password, as soon as
// CLI11 meets it: its value is neither kept nor repeated.
struct PasswordOptionGiven {
    // Points at a string literal from the table in AddRefusedPasswordOptions, so it stays valid
    // after the parse has unwound.
    const char* name;
    bool proxy;
};

// Names the option and the accepted ways to give the password, but not the value; `proxy` chooses
// between the proxy's variable and file and the gateway's.
void RefusePasswordOption(std::FILE* err, const PasswordOptionGiven& given) {
    std::fprintf(err,
                 "httpsms-send: %s is refused: a password on the command line can be read by "
                 "every user of this machine (ps). Use %s or %s FILE, or type it when asked.\n",
                 given.name, given.proxy ? "HTTPSMS_PROXY_PASSWORD" : "HTTPSMS_PASSWORD",
                 given.proxy ? "--proxy-password-file" : "--password-file");
}

// Hidden from --help. "-p" takes "-pSECRET" as well as "-p SECRET".
void AddRefusedPasswordOptions(CLI::App& app) {
    struct Refused {
        const char* cliName;
        const char* shown;
        bool proxy;
    };
    // Registered so that CLI11 matches them: otherwise "--password abc" would be reported as a
    // mere unknown option, without the hint about the other ways.
    for (const Refused refused :
         {Refused{"-p", "-p", false}, Refused{"--password", "--password", false},
          Refused{"--passwd", "--passwd", false}, Refused{"--pass", "--pass", false},
          Refused{"--pwd", "--pwd", false}, Refused{"--proxy-password", "--proxy-password", true},
          Refused{"--proxy-passwd", "--proxy-passwd", true},
          Refused{"--proxy-pass", "--proxy-pass", true}}) {
        // expected(0, 1) catches a bare "--password" too, and trigger_on_parse runs the callback
        // during the parse instead of after it. `refused` is captured by copy, since the loop
        // variable is gone by then.
        app.add_option(refused.cliName,
                       [refused](const CLI::results_t&) -> bool {
                           // Throws instead of returning false, which CLI11 would turn into a
                           // conversion error that quotes the value.
                           throw PasswordOptionGiven{refused.shown, refused.proxy};
                       })
            ->expected(0, 1)
            ->allow_extra_args(false)
            ->trigger_on_parse()
            ->group("");
    }
}

// Optional texts: CLI11 fills a plain string, and only an option that was
// given becomes a value, so "-m ''" stays apart from no -m at all.
class OptionalTexts {
  public:
    CLI::Option* Add(CLI::App& app, const char* names, std::optional<std::string>& target,
                     const char* typeName, const std::string& help) {
        Slot& slot = m_slots.emplace_back();
        slot.target = &target;
        slot.option = app.add_option(names, slot.value, help)->type_name(typeName);
        return slot.option;
    }

    // To be called after a successful parse and before the targets are read; an option that was
    // not given leaves its target untouched.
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

void AddTableOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    const ShellHelp& shell = PlatformHelp();
    CLI::Option* table = texts.Add(app, "--table", options.table, "FILE",
                                   std::string("Recipients from a table with a header row, one\n"
                                               "a row, after the -t lines; '-' for standard\n"
                                               "input. -m and -f may name its columns:\n"
                                               "{name} is that row's cell, {{ and }} a brace\n") +
                                       shell.tableExample);
    texts
        .Add(app, "--number-column", options.numberColumn, "NAME",
             std::string("The column of --table holding the numbers: its\n"
                         "header (case ignored) or its number from 1\n"
                         "(default: the first)\n") +
                 shell.numberColumnExample)
        ->needs(table);
    texts
        .Add(app, "--table-format", options.tableFormat, "csv|tsv",
             "Comma- or tab-separated (default: tsv for a\n"
             "name ending in .tsv, csv otherwise)\n"
             "(e.g. --table-format tsv)")
        ->needs(table);
}

void AddTextOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    app.add_option("NUMBER", options.numbers,
                   "Recipient lines, one an argument, sent before\n"
                   "those of --to-file (e.g. 0912345678 +886912345678)")
        ->type_name("")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("-u,--user", options.user,
                   "The gateway account's user name; required\n"
                   "(e.g. -u acme01)")
        ->type_name("NAME");
    CLI::Option* message = texts.Add(app, "-m,--message", options.message, "TEXT",
                                     std::string("The message; LF or CR LF become CR LF\n") +
                                         PlatformHelp().messageExample);
    message->excludes(texts.Add(app, "-f,--message-file", options.messageFile, "FILE",
                                "The message from FILE, '-' for standard input;\n"
                                "one final line break is dropped\n"
                                "(e.g. -f notice.txt)"));
    texts.Add(app, "-t,--to-file", options.toFile, "FILE",
              "Recipient lines from FILE, one a line, blanks\n"
              "kept, after the NUMBER arguments; '-' for\n"
              "standard input (e.g. -t numbers.txt)");
    AddTableOptions(app, options, texts);
    texts.Add(app, "--password-file", options.passwordFile, "FILE",
              std::string("The gateway password is the first line of FILE\n") +
                  PlatformHelp().passwordFileExample);
    CLI::Option* proxy = texts.Add(app, "--proxy", options.proxy, "HOST[:PORT]",
                                   "Send through this HTTP proxy (an IPv4 address\n"
                                   "or a name); port 8080 when left out\n"
                                   "(e.g. --proxy proxy.lan:3128)");
    CLI::Option* proxyUser = texts.Add(app, "--proxy-user", options.proxyUser, "NAME",
                                       "The proxy's user name; its password is asked\n"
                                       "for (e.g. --proxy-user alice)");
    proxyUser->needs(proxy);
    texts
        .Add(app, "--proxy-password-file", options.proxyPasswordFile, "FILE",
             std::string("The proxy password is the first line of FILE\n") +
                 PlatformHelp().proxyPasswordFileExample)
        ->needs(proxyUser);
}

void AddRunOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    app.add_option("-C,--directory", options.directory,
                   std::string("Read ErrCode.txt and append to SMSLog.txt in\n"
                               "DIR; other files stay relative to the working\n"
                               "directory (default: the working directory;\n") +
                       PlatformHelp().directoryExample)
        ->type_name("DIR")
        ->check(CLI::Validator(CLI::ExistingDirectory).description(""));
    texts.Add(app, "--encoding", options.encoding, "NAME",
              std::string("The encoding of arguments, HTTPSMS_* variables\n"
                          "and files (default: ") +
                  PlatformHelp().defaultEncoding +
                  ");\n"
                  "big5 or cp950 take code page 950 bytes as they\n"
                  "are; utf-16 is for files, arguments are then\n"
                  "read as without --encoding. A file that starts\n"
                  "with a byte order mark is read as the UTF-8 or\n"
                  "UTF-16 it marks (e.g. --encoding big5)");
    app.add_option("--sent-code", options.sentCodes,
                   "A reply code that means the SMS was sent, as\n"
                   "the reply holds it before its first ':'\n"
                   "(repeatable, or a comma list; case ignored as\n"
                   "ErrCode.txt does); any other reply is a refusal\n"
                   "(e.g. --sent-code 0); without it replies are\n"
                   "not judged")
        ->type_name("CODE")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_flag("--check", options.check,
                 "Read and convert everything, then report\n"
                 "recipients, blank lines, duplicates, odd numbers,\n"
                 "message length, SMS parts, time and files; send\n"
                 "nothing, log nothing (e.g. --check)");
    texts.Add(app, "--failed-to", options.failedTo, "FILE",
              "After the run, write the recipient lines the\n"
              "gateway did not get or refused (after an\n"
              "interrupt, also those not reached) to FILE,\n"
              "ready for -t (e.g. --failed-to retry.txt)");
    texts.Add(app, "--unsure-to", options.unsureTo, "FILE",
              "After the run, write the recipient lines the\n"
              "gateway may have received (the request went\n"
              "out, no reply came) to FILE: check them before\n"
              "sending again (e.g. --unsure-to unsure.txt)");
    app.add_flag("-q,--quiet", options.quiet,
                 "No progress, no summary, no line for a\n"
                 "recipient that was sent (e.g. -q in a cron job)");
}

void AddReportOptions(CLI::App& app, SendOptions& options, OptionalTexts& texts) {
    texts.Add(app, "--report", options.report, "FILE",
              "Write a row a recipient line to FILE as soon as\n"
              "its outcome is known: source, number, outcome,\n"
              "reply code, result, failure, parts, time (CSV,\n"
              "UTF-8; e.g. --report report.csv)");
    app.add_option("--report-format", options.reportFormat,
                   "csv (default) or jsonl, a JSON object a line\n"
                   "(e.g. --report-format jsonl)")
        ->type_name("FORMAT")
        ->check(CLI::Validator(CLI::IsMember({"csv", "jsonl"})).description(""));
    app.add_option("--max-parts", options.maxParts,
                   "Refuse the run, sending nothing, when a\n"
                   "recipient's text needs more than N SMS parts\n"
                   "(e.g. --max-parts 2)")
        ->type_name("N")
        ->check(CLI::Validator(CLI::PositiveNumber).description(""));
    app.add_option("--stop-on", options.stopOn,
                   "End the run after a reply with this code\n"
                   "(repeatable, or a comma list; case ignored);\n"
                   "lines not reached go to --failed-to\n"
                   "(e.g. --stop-on -1 for a wrong password)")
        ->type_name("CODE")
        ->delimiter(',')
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--stop-after", options.stopAfter,
                   "End the run after N failures in a row that\n"
                   "never reached the gateway (e.g. --stop-after 3)")
        ->type_name("N")
        ->check(CLI::Validator(CLI::PositiveNumber).description(""));
    app.add_flag("--skip-duplicates", options.skipDuplicates,
                 "Send once to a number given more than once;\n"
                 "the others are reported skipped\n"
                 "(e.g. --skip-duplicates)");
}

const char* MissingInput(const SendOptions& options) {
    if (!options.message && !options.messageFile) {
        return "no message: give -m TEXT or -f FILE";
    }
    if (options.numbers.empty() && !options.toFile && !options.table) {
        return "no recipients: give NUMBER arguments, -t FILE or --table FILE";
    }
    return nullptr;
}

// The result carries status 2 and no options; ParseCommandLine returns it as it is.
ParsedCommandLine Refused(std::FILE* err, const std::string& reason) {
    std::fprintf(err, "httpsms-send: %s\nRun with --help for more information.\n", reason.c_str());
    ParsedCommandLine parsed;
    parsed.exitStatus = 2;
    return parsed;
}

// An unknown option is named without what follows its "=" or, for a short
// one, its first letter: a misspelt password option must not show the
// password.
std::optional<std::string> UnknownOption(const CLI::App& app) {
    // Walks through what CLI11 could not place, which allow_extras keeps for this purpose; the
    // first option found decides the text.
    for (const std::string& argument : app.remaining()) {
        if (argument == "--") { // CLI11 keeps the end of the options among the extras
            continue;
        }
        // Tested before the single dash, which would match as well and cut the name down to "--".
        // "--passwrod=abc" gives "--passwrod"; without a "=", find returns npos and substr keeps
        // the whole argument.
        if (argument.starts_with("--")) {
            return "unknown option " + argument.substr(0, argument.find('='));
        }
        if (argument.starts_with("-") && argument.size() > 1) {
            return "unknown option " + argument.substr(0, 2);
        }
    }
    // What is left here is not an option, and its text is kept out of the message.
    if (app.remaining_size() != 0) {
        return std::string("unexpected argument");
    }
    return std::nullopt;
}

// A value given twice would leave one of them unused without a word.
std::optional<std::string> RepeatedOption(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options()) {
        // "-t a.txt -t b.txt" gives "--to-file is given 2 times; give it once". Options that take
        // a list, such as NUMBER and --sent-code, have a higher maximum and may repeat.
        if (option->get_expected_max() == 1 && option->count() > 1) {
            return option->get_name() + " is given " + std::to_string(option->count()) +
                   " times; give it once";
        }
    }
    return std::nullopt;
}

// A reply code stops before the reply's first ":", and a line break ends
// it: a --sent-code holding either could never match, so every SMS sent
// would count as refused and be offered for a second try.
std::optional<std::string> UnmatchableSentCode(const SendOptions& options) {
    for (const auto& [option, codes] :
         {std::pair{"--sent-code", &options.sentCodes}, std::pair{"--stop-on", &options.stopOn}}) {
        for (const std::string& code : *codes) {
            if (code.find_first_of("\r\n") != std::string::npos) {
                return std::string(option) + " holds a line break, which no reply code can match";
            }
            if (code.find(':') != std::string::npos) {
                return std::string(option) + " " + code +
                       " can never match: a reply code is what the reply holds before its " +
                       "first \":\" (e.g. " + option + " 0 for \"0:ok\")";
            }
        }
    }
    return std::nullopt;
}

std::string VersionText() {
    return std::string("httpsms-send ") + HTTPSMS_VERSION +
           "\ngateway: " + HTTPSMS_DEFAULT_GATEWAY_URL +
           "\nhttps trust: " + HTTPSMS_TRUST_DESCRIPTION;
}

} // namespace

ParsedCommandLine ParseCommandLine(int argc, char** argv, std::FILE* out, std::FILE* err) {
    SendOptions options;
    OptionalTexts texts;
    CLI::App app{kDescription, "httpsms-send"};
    app.footer(Footer());
    app.get_formatter()->column_width(30);
    app.allow_extras();
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.set_version_flag("--version", VersionText());
    AddTextOptions(app, options, texts);
    AddRunOptions(app, options, texts);
    AddReportOptions(app, options, texts);
    AddRefusedPasswordOptions(app);
    try {
        app.parse(argc, argv);
    } catch (const PasswordOptionGiven& given) {
        RefusePasswordOption(err, given);
        ParsedCommandLine parsed;
        parsed.exitStatus = 2;
        return parsed;
    } catch (const CLI::CallForHelp&) {
        std::fputs(app.help().c_str(), out);
        return {};
    } catch (const CLI::CallForVersion& version) {
        std::fprintf(out, "%s\n", version.what());
        return {};
    } catch (const CLI::ParseError& error) {
        return Refused(err, UnknownOption(app).value_or(error.what()));
    }
    if (const auto unknown = UnknownOption(app)) {
        return Refused(err, *unknown);
    }
    if (const auto repeated = RepeatedOption(app)) {
        return Refused(err, *repeated);
    }
    if (const auto unmatchable = UnmatchableSentCode(options)) {
        return Refused(err, *unmatchable);
    }
    if (app.count("--user") == 0) {
        return Refused(err, "no user name: give -u NAME (--user)");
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
