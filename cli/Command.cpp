#include "cli/Command.h"

#include "cli/CommandInputs.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/UsageError.h"
#include "sending/SendRun.h"

#include <clocale>
#include <cstdio>

namespace httpsms::cli {
namespace {

constexpr int kUsage = 2;
constexpr int kInterrupted = 130;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "httpsms-send: %s\n", message.c_str());
    return kUsage;
}

// Everything read and converted, the passwords included, and the
// completeness check passed; nothing sent or logged on any refusal.
int SendOrCheck(const SendOptions& options, const RunSettings& settings) {
    const TextEncoding output(TextEncoding::LocaleCodeset());
    const TextEncoding encoding(options.encoding.value_or(TextEncoding::LocaleCodeset()));
    CommandInputs inputs = GatherInputs(options, encoding);
    if (options.check) {
        return RunPreSendCheck(options, std::move(inputs), encoding, output, stdout, stderr);
    }
    TakePasswords(options, encoding, inputs);
    FixedFields fields = FieldsOf(inputs);
    try {
        CheckCompleteness(fields);
    } catch (const Failure& failure) {
        return Refuse(output.FromCodePage950(failure.Message()));
    }
    if (Interrupted()) {
        return kInterrupted;
    }
    return RunSend(options, inputs, encoding, output, settings, stdout, stderr);
}

} // namespace

int RunCommand(int argc, char** argv, const RunSettings& settings) {
    std::setlocale(LC_ALL, "");
    InstallInterruptHandlers();
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, stdout, stderr);
    if (!parsed.options) {
        return parsed.exitStatus;
    }
    try {
        return SendOrCheck(*parsed.options, settings);
    } catch (const UsageError& error) {
        return Refuse(error.what());
    } catch (const InterruptedBeforeSending&) {
        return kInterrupted;
    }
}

} // namespace httpsms::cli
