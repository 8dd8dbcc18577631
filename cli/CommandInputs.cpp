#include "cli/CommandInputs.h"

#include "cli/InputFiles.h"
#include "cli/TableRecipients.h"
#include "cli/UsageError.h"
#include "sending/Secrets.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace httpsms::cli {
namespace {

constexpr int kDefaultProxyPort = 8080; // the window's default

// Takes off one break at most: "Hi\r\n" gives "Hi", and "Hi\n\n" keeps its first "\n".
Text DropOneFinalLineBreak(Text text) {
    if (text.ends_with("\r\n")) {
        text.resize(text.size() - 2);
    } else if (text.ends_with('\n') || text.ends_with('\r')) {
        text.pop_back();
    }
    return text;
}

Text GatherMessage(const SendOptions& options, const TextEncoding& encoding) {
    if (options.message) {
        return WithCrLf(encoding.ToCodePage950(*options.message, {"--message", true, false}));
    }
    const std::string& file = *options.messageFile;
    const Text text = encoding.FileToCodePage950(ReadInputFile(file), {InputFileName(file), true});
    return WithCrLf(DropOneFinalLineBreak(text));
}

// An empty argument still stands for one (blank) line, wherever it stands.
void AddLines(const Text& text, const std::string& place, RecipientSource source,
              std::vector<Recipient>& recipients) {
    const bool numbered = source.kind != RecipientSource::Kind::Argument;
    std::vector<Text> found = SplitLines(text);
    if (found.empty() && !numbered) {
        found.emplace_back();
    }
    std::size_t lineNumber = 0;
    for (Text& line : found) {
        ++lineNumber;
        recipients.push_back({std::move(line),
                              numbered ? place + ":" + std::to_string(lineNumber) : place,
                              numbered ? RecipientSource{source.kind, lineNumber} : source});
    }
}

// A control byte shows as something else than what is sent (a NUL hides the
// rest of the line, an escape sequence drives the terminal) and is no part of
// a number; TAB, which trimming takes off, aside.
void RefuseControlBytes(const std::vector<Recipient>& recipients) {
    for (const Recipient& recipient : recipients) {
        for (const char byte : recipient.line) {
            const auto value = static_cast<unsigned char>(byte);
            if ((value < 0x20 && value != '\t') || value == 0x7F) {
                char code[8];
                std::snprintf(code, sizeof code, "0x%02X", value);
                throw UsageError("recipient " + recipient.place + " holds the control byte " +
                                 code + "; a recipient line holds a number");
            }
        }
    }
}

void GatherRecipients(const SendOptions& options, const TextEncoding& encoding,
                      CommandInputs& inputs) {
    std::vector<Recipient>& recipients = inputs.recipients;
    for (std::size_t i = 0; i < options.numbers.size(); ++i) {
        if (options.numbers[i] == "-") {
            throw UsageError("\"-\" is no recipient: to read the recipients from standard "
                             "input, give -t -");
        }
        const std::string place = "argument " + std::to_string(i + 1);
        AddLines(encoding.ToCodePage950(options.numbers[i], {"recipient " + place, false}), place,
                 {RecipientSource::Kind::Argument, i + 1}, recipients);
    }
    if (options.toFile) {
        const std::string name = InputFileName(*options.toFile);
        AddLines(encoding.FileToCodePage950(ReadInputFile(*options.toFile), {name, true}), name,
                 {RecipientSource::Kind::ToFileLine, 0}, recipients);
    }
    if (options.table) {
        const std::string messagePlace =
            options.message ? "--message" : InputFileName(*options.messageFile);
        inputs.table =
            AddTableRecipients(options, encoding, messagePlace, recipients, inputs.values);
    }
    RefuseControlBytes(recipients);
}

void RefuseStandardInputTwice(const SendOptions& options) {
    const std::pair<const char*, const std::optional<std::string>*> readers[] = {
        {"-f -", &options.messageFile}, {"-t -", &options.toFile}, {"--table -", &options.table}};
    const char* first = nullptr;
    for (const auto& [name, file] : readers) {
        if (*file != "-") {
            continue;
        }
        if (first != nullptr) {
            throw UsageError(std::string(first) + " and " + name +
                             " cannot both read standard input");
        }
        first = name;
    }
}

// Without a proxy, or with an empty one, the proxy fields stay as they were and --proxy-user is
// not looked at. "proxy:3128" gives host "proxy" and port 3128; "proxy" alone gets the default
// port.
void GatherProxy(const SendOptions& options, const TextEncoding& encoding, CommandInputs& inputs) {
    if (!options.proxy || options.proxy->empty()) {
        return;
    }
    std::string_view host = *options.proxy;
    // "[::1]:3128" would be looked up as the name "[::1]".
    if (host.starts_with('[') || host.find(':') != host.rfind(':')) {
        throw UsageError("--proxy: an IPv6 address cannot be used, the exchange speaks IPv4; "
                         "give an IPv4 address or a name");
    }
    int port = kDefaultProxyPort;
    if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        const std::string_view digits = host.substr(colon + 1);
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), port);
        // from_chars leaves port at the default when it fails, so the range test alone would let
        // "proxy:" or a number too big for int through; the end test refuses "3128x".
        if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
            port < 1 || port > 65535) {
            throw UsageError("--proxy: the port must be a number from 1 to 65535");
        }
        host = host.substr(0, colon);
    }
    if (host.empty()) {
        throw UsageError("--proxy: no host before the port");
    }
    inputs.values.proxyHost = encoding.ToCodePage950(host, {"--proxy"});
    inputs.values.proxyPort = port;
    if (options.proxyUser) {
        inputs.values.proxyUserName = encoding.ToCodePage950(*options.proxyUser, {"--proxy-user"});
    }
}

Text TakeOnePassword(const PasswordSource& source, const TextEncoding& encoding) {
    ReadPassword password = TakePassword(source);
    const WipedOnExit wipe(password.bytes);
    return PasswordToCodePage950(password, encoding);
}

} // namespace

Text PasswordToCodePage950(const ReadPassword& password, const TextEncoding& encoding) {
    const TextPlace place{password.placeName, false, true};
    if (password.fromFile) {
        return encoding.FileToCodePage950(password.bytes, place);
    }
    // Typed on the terminal, it is in the terminal's codeset.
    const TextEncoding typedIn =
        password.fromTerminal ? TextEncoding(TextEncoding::LocaleCodeset()) : encoding;
    return typedIn.ToCodePage950(password.bytes, place);
}

Text ReplaceLineBreaks(std::string_view text, std::string_view replacement) {
    Text out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += replacement;
            // Steps over the LF of a CR LF pair, which would otherwise count as a second break;
            // "\n\r" does count as two.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            out += text[i];
        }
    }
    return out;
}

Text WithCrLf(std::string_view text) {
    return ReplaceLineBreaks(text, "\r\n");
}

CommandInputs GatherInputs(const SendOptions& options, const TextEncoding& encoding) {
    RefuseStandardInputTwice(options);
    CommandInputs inputs;
    inputs.values.userName = encoding.ToCodePage950(options.user, {"--user"});
    inputs.values.message = GatherMessage(options, encoding);
    GatherRecipients(options, encoding, inputs);
    GatherProxy(options, encoding, inputs);
    return inputs;
}

PasswordSource GatewayPasswordSource(const SendOptions& options) {
    return {options.passwordFile, "HTTPSMS_PASSWORD", "Korvane password: "};
}

// Tests the same conditions under which GatherProxy sets a proxy user name, so nobody is asked for
// a password that goes with no user.
std::optional<PasswordSource> ProxyPasswordSource(const SendOptions& options) {
    if (!options.proxyUser || !options.proxy || options.proxy->empty()) {
        return std::nullopt;
    }
    return PasswordSource{options.proxyPasswordFile, "HTTPSMS_PROXY_PASSWORD", "Proxy password: "};
}

void TakePasswords(const SendOptions& options, const TextEncoding& encoding,
                   CommandInputs& inputs) {
    inputs.values.password = TakeOnePassword(GatewayPasswordSource(options), encoding);
    if (const auto proxySource = ProxyPasswordSource(options)) {
        inputs.values.proxyPassword = TakeOnePassword(*proxySource, encoding);
    }
}

std::string EmptyFieldsNote(FieldSource& fields) {
    std::string empty;
    const auto note = [&](bool isEmpty, const char* name) {
        if (isEmpty) {
            empty += (empty.empty() ? " (empty: " : ", ") + std::string(name);
        }
    };
    note(fields.UserName().empty(), "--user");
    // A separate copy of the secret, wiped as soon as it has been tested.
    Text password = fields.Password();
    note(password.empty(), "the password");
    WipeSecret(password);
    note(fields.RecipientsText().empty(), "the recipients");
    note(fields.MessageText().empty(), "the message");
    return empty.empty() ? empty : empty + ")";
}

} // namespace httpsms::cli
