// The window's side of the module: loading it, and the dialer that does so
// at its first Dial.

#include "app/NetworkModule.h"
#include "sending/ModuleEntry.h"

#include <utility>

namespace httpsms {

namespace {

// Until the first Dial nothing is open and nothing waits, so Current has
// nothing to give and Cancel and Close nothing to do (a Dial clears an
// earlier Cancel anyway).
class LoadingDialer : public Dialer {
  public:
    explicit LoadingDialer(const ExchangeSettings& settings) : m_settings(settings) {}

    Transport& Dial(const Route& route, const std::function<void()>& idle) override {
        if (!m_dialer) {
            m_dialer = LoadNetworkModule().makeDialer(m_settings);
        }
        return m_dialer->Dial(route, idle);
    }
    Transport* Current() override { return m_dialer ? m_dialer->Current() : nullptr; }
    void Cancel() override {
        if (m_dialer) {
            m_dialer->Cancel();
        }
    }
    void Close() override {
        if (m_dialer) {
            m_dialer->Close();
        }
    }

  private:
    ExchangeSettings m_settings;
    std::unique_ptr<Dialer> m_dialer;
};

} // namespace

const NetworkModule& LoadNetworkModule() {
    static const NetworkModule& module =
        LoadModuleTable<NetworkModule>(kNetworkModuleFile, kNetworkModuleEntry);
    return module;
}

std::unique_ptr<Dialer> MakeModuleDialer(const ExchangeSettings& settings) {
    return std::make_unique<LoadingDialer>(settings);
}

} // namespace httpsms
