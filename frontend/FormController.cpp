#include "frontend/FormController.h"

#include <utility>

namespace httpsms {

FormController::FormController(FormView& view, GatewayExchange& exchange, ResultCodes& codes,
                               ActivityLog& log, SendRunSeams seams)
    : m_view(view), m_codes(codes), m_runSeams(WithWindowCallbacks(std::move(seams))),
      m_run(exchange, codes, log, m_runSeams) {
    exchange.SetIdleHook([this] { m_view.ProcessEvents(); });
}

SendRunSeams FormController::WithWindowCallbacks(SendRunSeams seams) {
    seams.showStatus = [this](const Text& status) { m_view.ShowStatus(status); };
    // A close made during the pause is seen before the next request is sent.
    seams.processEvents = [this] { m_view.ProcessEvents(); };
    return seams;
}

void FormController::FormCreate() {
    try {
        m_codes.LoadResultCodes(m_runSeams.workingDirectory);
    } catch (...) {
        m_view.ShowCurrentException();
    }
}

void FormController::BitBtn1Click(FieldSource& fields) {
    try {
        m_run.Perform(fields);
    } catch (...) {
        m_view.ShowCurrentException();
    }
    if (m_closeRequested && !m_run.InProgress()) {
        m_closeRequested = false;
        m_view.Close();
    }
}

bool FormController::MayClose() {
    if (!m_run.InProgress()) {
        return true;
    }
    m_closeRequested = true;
    m_run.Cancel();
    return false;
}

} // namespace httpsms
