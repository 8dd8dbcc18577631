#pragma once
// One TForm1 over a scratch working directory, with the error display
// captured instead of shown and the pause recorded instead of slept.

#include "app/ErrorDisplay.h"
#include "app/SMS.h"
#include "sending/CodePage.h"
#include "tests/support/FixedLocalTime.h"
#include "tests/support/TempDirectory.h"

#include <QApplication>
#include <QStringList>
#include <QTest>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httpsms {

inline Text Cp950(const QString& text) {
    return EncodeCodePage950(text.toStdU16String()).bytes;
}

struct FixtureOptions {
    bool withResultCodes = true;
    ExchangeSettings exchange;
    DialerFactory dialer = MakeModuleDialer;
};

class FormFixture {
  public:
    // `resultCodesFrom`: a table copied into the working directory in place
    // of the fixture's own.
    explicit FormFixture(FixtureOptions options = {},
                         const std::filesystem::path& resultCodesFrom = {}) {
        ErrorDisplay::SetHook([this](const QString& caption, const QString& text) {
            captions.append(caption);
            errors.append(text);
            visibleWhenShown.push_back(form != nullptr && form->isVisible());
        });
        if (!resultCodesFrom.empty()) {
            std::filesystem::copy_file(resultCodesFrom, Directory() / "ErrCode.txt");
        } else if (options.withResultCodes) {
            WriteFileBytes(Directory() / "ErrCode.txt",
                           Cp950(QStringLiteral("0=傳送成功\r\n-1=帳號錯誤\r\n")));
        }
        FormSeams seams;
        seams.exchange = options.exchange;
        seams.dialer = options.dialer;
        seams.run.workingDirectory = Directory();
        seams.run.localClock = FixedLocalTime;
        seams.run.timeStampFormat = TimeStampFormat::Neutral();
        seams.run.pause = [this](std::chrono::milliseconds length) {
            pauses.push_back(length);
            if (duringPause) {
                duringPause();
            }
        };
        form = std::make_unique<TForm1>(std::move(seams));
    }
    ~FormFixture() { ErrorDisplay::SetHook({}); }
    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    std::filesystem::path Directory() const { return m_directory.Path(); }

    // Shows the window and waits until it is the active one, as at start-up.
    bool Show() {
        form->show();
        return QTest::qWaitForWindowActive(form.get());
    }

    template <class Widget> Widget* Find(const QString& name) const {
        return form->findChild<Widget*>(name);
    }

    QStringList captions;
    QStringList errors;
    std::vector<bool> visibleWhenShown;
    std::vector<std::chrono::milliseconds> pauses;
    // Runs inside each pause, where the real program would sleep.
    std::function<void()> duringPause;
    std::unique_ptr<TForm1> form;

  private:
    TempDirectory m_directory{"httpsms-window"};
};

} // namespace httpsms
