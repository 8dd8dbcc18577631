// The send run through WindowFields over an edit of 100,000 blank lines and
// one number, beside splitting the edit's whole text once.

#include "app/TSpinEdit.h"
#include "app/WindowFields.h"
#include "bench/SendRunBench.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>

namespace httpsms::bench {
namespace {

// The widgets need an application; without a display, the offscreen one.
void EnsureApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    static int argc = 1;
    static char name[] = "micro-bench";
    static char* argv[] = {name, nullptr};
    static QApplication application(argc, argv);
}

// The window's eight controls, filled as a user would for the run.
struct Controls {
    explicit Controls(const Text& recipientsText) {
        userName.setText(QStringLiteral("benchuser"));
        password.setText(QStringLiteral("benchpass"));
        message.setPlainText(QStringLiteral("hi"));
        recipients.setPlainText(QString::fromLatin1(recipientsText.data(),
                                                    static_cast<qsizetype>(recipientsText.size()))
                                    .remove(u'\r'));
    }
    FieldControls Fields() {
        return {&userName,  &password,  &recipients,    &message,
                &proxyHost, &proxyPort, &proxyUserName, &proxyPassword};
    }

    QLineEdit userName, password, proxyHost, proxyUserName, proxyPassword;
    QPlainTextEdit recipients, message;
    TSpinEdit proxyPort;
};

void WindowFieldsRunOverBlankLines(benchmark::State& state) {
    EnsureApplication();
    Controls controls(BlankLinesThenANumber(state.range(0)));
    TimeSendRuns(state, [&controls] { return std::make_unique<WindowFields>(controls.Fields()); });
}

// The floor: the edit's whole text taken once and split at its line breaks.
void SplitPlainText(benchmark::State& state) {
    EnsureApplication();
    Controls controls(BlankLinesThenANumber(state.range(0)));
    for (auto _ : state) {
        int numbers = 0;
        const QString text = controls.recipients.toPlainText();
        for (const QStringView line : QStringView(text).split(u'\n')) {
            numbers += line.trimmed().isEmpty() ? 0 : 1;
        }
        benchmark::DoNotOptimize(numbers);
        if (numbers != 1) {
            FailRun(state, "the edit did not hold one number");
            break;
        }
    }
}

} // namespace

BENCHMARK(WindowFieldsRunOverBlankLines)->Arg(kBlankLines)->Unit(benchmark::kMillisecond);
BENCHMARK(SplitPlainText)->Arg(kBlankLines)->Unit(benchmark::kMillisecond);

} // namespace httpsms::bench
