#include "cli/HelpText.h"

namespace httpsms::cli {

// cmd.exe: double quotes, ^ to go on on the next line, %USERPROFILE% for the
// home folder, for /f where Linux would cut a column; no signals.
const ShellHelp& PlatformHelp() {
    static const ShellHelp help{
        "130 Ctrl-C, Ctrl-Break or the\n"
        "console window closed (the exchange in hand is given up and logged, no\n"
        "further recipient is visited, the files are written).\n",
        "Examples (cmd.exe):\n"
        "  httpsms-send -u acme01 --password-file \"%USERPROFILE%\\httpsms-password.txt\" ^\n"
        "      -m \"Meeting at 3\" 0912345678\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --sent-code 0 ^\n"
        "      --failed-to retry.txt --unsure-to unsure.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t retry.txt --sent-code 0 ^\n"
        "      --failed-to retry.txt --unsure-to unsure2.txt\n"
        "  (for /f \"tokens=2 delims=,\" %a in (customers.csv) do @echo %a) ^\n"
        "      | httpsms-send -u acme01 -f notice.txt -t -\n"
        "  httpsms-send -u acme01 --table customers.csv --number-column mobile ^\n"
        "      -m \"Dear {name}, your order {order} is ready\" --failed-to retry.txt\n"
        "  httpsms-send --check -u acme01 -f notice.txt -t numbers.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --sent-code 0 ^\n"
        "      --report report.csv --stop-on -1 --stop-after 3 --failed-to retry.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --skip-duplicates ^\n"
        "      --max-parts 2 --report report.jsonl --report-format jsonl\n",
        "(e.g. -m \"Power cut tonight from 22:00\";\n"
        "a message of several lines comes from -f)",
        "(e.g. --password-file\n"
        "\"%USERPROFILE%\\httpsms-password.txt\")",
        "(e.g. --proxy-password-file\n"
        "\"%USERPROFILE%\\proxy-password.txt\")",
        "e.g. -C D:\\sms)",
        "(e.g. --table customers.csv -m \"Dear {name}\")",
        "(e.g. --number-column \"Mobile phone\")",
        "the ANSI code page",
    };
    return help;
}

} // namespace httpsms::cli
