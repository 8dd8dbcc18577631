#include "cli/HelpText.h"

namespace httpsms::cli {

const ShellHelp& PlatformHelp() {
    static const ShellHelp help{
        "129 SIGHUP, 130 SIGINT, SIGTERM,\n"
        "SIGUSR1, SIGUSR2 or SIGALRM, 131 SIGQUIT (Ctrl-\\) (for each of these the\n"
        "exchange in hand is given up and logged, no further recipient is visited,\n"
        "the files are written).\n",
        "Examples:\n"
        "  httpsms-send -u acme01 --password-file ~/.httpsms-password \\\n"
        "      -m 'Meeting at 3' 0912345678\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --sent-code 0 \\\n"
        "      --failed-to retry.txt --unsure-to unsure.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t retry.txt --sent-code 0 \\\n"
        "      --failed-to retry.txt --unsure-to unsure2.txt\n"
        "  cut -d, -f2 customers.csv | httpsms-send -u acme01 -f notice.txt -t -\n"
        "  httpsms-send -u acme01 --table customers.csv --number-column mobile \\\n"
        "      -m 'Dear {name}, your order {order} is ready' --failed-to retry.txt\n"
        "  httpsms-send --check -u acme01 -f notice.txt -t numbers.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --sent-code 0 \\\n"
        "      --report report.csv --stop-on -1 --stop-after 3 --failed-to retry.txt\n"
        "  httpsms-send -u acme01 -f notice.txt -t numbers.txt --skip-duplicates \\\n"
        "      --max-parts 2 --report report.jsonl --report-format jsonl\n",
        "(e.g. -m $'Power cut tonight\\nfrom 22:00')",
        "(e.g. --password-file ~/.httpsms-password)",
        "(e.g. --proxy-password-file ~/.proxy-password)",
        "e.g. -C /srv/sms)",
        "(e.g. --table customers.csv -m 'Dear {name}')",
        "(e.g. --number-column 'Mobile phone')",
        "the locale's codeset",
    };
    return help;
}

} // namespace httpsms::cli
