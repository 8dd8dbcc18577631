#include "frontend/ProgramEntry.h"

#include "sending/Secrets.h"

#include <exception>
#include <utility>

namespace httpsms {

ProgramEntry::ProgramEntry(std::function<void()> showFailure)
    : m_showFailure(std::move(showFailure)) {
    KeepSecretsOutOfCoreDumps();
}

int ProgramEntry::Run(const std::function<int()>& body) const {
    try {
        return body();
    } catch (const std::exception&) {
        m_showFailure();
        return 1;
    } catch (...) {
        return 1;
    }
}

} // namespace httpsms
