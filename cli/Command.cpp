#include "cli/Command.h"

#include "cli/Arguments.h"
#include "cli/CommandInputs.h"
#include "cli/FileAccess.h"
#include "cli/Interrupt.h"
#include "cli/PreSendCheck.h"
#include "cli/RetryFile.h"
#include "cli/RunGuards.h"
#include "cli/StandardStreams.h"
#include "cli/UsageError.h"
#include "sending/Secrets.h"
#include "sending/SendRun.h"

#include <clocale>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace httpsms::cli {
namespace {

constexpr int kUsage = 2;

int Refuse(const std::string& message) {
    std::fprintf(stderr, "httpsms-send: %s\n", message.c_str());
    return kUsage;
}

// Everything read and converted, the passwords included, and the
// completeness check passed; nothing sent or logged on any refusal.
int SendOrCheck(const SendOptions& options, const RunSettings& settings) {
    RefuseRetryFilesOverOtherFiles(options);
    const TextEncoding output(TextEncoding::LocaleCodeset());
    const TextEncoding encoding =
        options.encoding
            ? TextEncoding(*options.encoding)
            : TextEncoding(TextEncoding::LocaleCodeset(), TextEncoding::Origin::SystemDefault);
    CommandInputs inputs = GatherInputs(options, encoding);
    if (options.maxParts) {
        CommandFields noPasswords(inputs.values, inputs.recipients);
        RefuseOverMaxParts(*options.maxParts, RecipientPartsOf(noPasswords));
    }
    if (options.check) {
        TakePasswordsForCheck(options, encoding, inputs.values, stdout);
    } else {
        TakePasswords(options, encoding, inputs);
    }
    CommandFields fields(std::move(inputs.values), std::move(inputs.recipients));
    WipeSecret(inputs.values.password);
    WipeSecret(inputs.values.proxyPassword);
    if (options.check) {
        return RunPreSendCheck(options, fields, inputs.table, output, settings.pauseLength, stdout,
                               stderr);
    }
    try {
        CheckCompleteness(fields);
    } catch (const Failure& failure) {
        return Refuse(output.FromCodePage950(failure.Message()) + EmptyFieldsNote(fields));
    }
    if (Interrupted()) {
        return InterruptedStatus();
    }
    return RunSend(options, fields, encoding, output, settings, stdout, stderr);
}

// Anything that escapes comes before the run (RunSend catches its own):
// nothing was sent.
int ParseAndRun(int argc, char** argv, const RunSettings& settings) {
    try {
        std::vector<std::string> arguments = CommandArguments(argc, argv);
        std::vector<char*> pointers;
        for (std::string& argument : arguments) {
            pointers.push_back(argument.data());
        }
        pointers.push_back(nullptr);
        const ParsedCommandLine parsed =
            ParseCommandLine(static_cast<int>(arguments.size()), pointers.data(), stdout, stderr);
        if (!parsed.options) {
            return parsed.exitStatus;
        }
        return SendOrCheck(*parsed.options, settings);
    } catch (const UsageError& error) {
        return Refuse(error.what());
    } catch (const WorkingDirectoryGone& gone) {
        std::fprintf(stderr, "httpsms-send: %s\n", gone.what());
        return 3;
    } catch (const InterruptedBeforeSending&) {
        return InterruptedStatus();
    } catch (const std::bad_alloc&) {
        return Refuse("out of memory while reading the input");
    } catch (const std::exception& error) {
        return Refuse(error.what());
    } catch (...) {
        return Refuse("an unknown failure ended the program");
    }
}

} // namespace

int RunCommand(int argc, char** argv, const RunSettings& settings) {
    HoldClosedStandardStreams();
    KeepSecretsOutOfCoreDumps();
    // The process starts in the C locale; the user's has to be set before text is measured or
    // converted by it.
    std::setlocale(LC_ALL, "");
    InstallInterruptHandlers();
    const int status = ParseAndRun(argc, argv, settings);
    // A write error never stops a run half-way; it is told at the end.
    if (!StandardOutputWritten() && status != kUsage) {
        return 3;
    }
    return status;
}

} // namespace httpsms::cli
