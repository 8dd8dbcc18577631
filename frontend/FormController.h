#pragma once
// The form's flow, the same in both windows: the start-up load of the
// result-code table, the send command and a close while a run waits. A
// window drives it through FormView and only shows what it is told.

#include "sending/ActivityLog.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"

namespace httpsms {

// What a window hands its exchange and its send runs. Tests shorten the
// limits and the pause, and point the working directory (where "ErrCode.txt"
// is read and "SMSLog.txt" written) at a scratch folder. The run's status
// callback and its processEvents are the window's own (its status line and
// its event loop) and replace whatever is given here.
struct FormSeams {
    ExchangeSettings exchange;
    // The network its exchange dials through; empty for the window's own
    // (each window's entry chooses what its start-up needs).
    DialerFactory dialer;
    SendRunSeams run;
};

// What the flow needs from a window.
class FormView {
  public:
    // Shows a status text, painted before the call returns: the pause after
    // a result processes no events, so the result would go unseen.
    virtual void ShowStatus(const Text& status) = 0;
    // Processes the window's pending events once; how the window waits.
    virtual void ProcessEvents() = 0;
    // Shows the exception in hand; called only inside a catch block.
    virtual void ShowCurrentException() = 0;
    // Closes the window as a close command would.
    virtual void Close() = 0;

  protected:
    ~FormView() = default;
};

class FormController {
  public:
    // The exchange, the table and the log are the window's (under their
    // design names); the run's status callback and its event processing
    // are the view's and replace whatever `seams` has.
    FormController(FormView& view, GatewayExchange& exchange, ResultCodes& codes, ActivityLog& log,
                   SendRunSeams seams);

    // Loads the result-code table; a failure is shown and start-up goes on.
    void FormCreate();
    // One send run over the fields, a failure shown; ignored while a run is
    // in progress. A close asked for during the run follows it.
    void BitBtn1Click(FieldSource& fields);
    // Whether the window may close now. While a run waits it may not: the
    // exchange is given up and the run finishes its clean-up (log entry,
    // save) before the window really closes.
    bool MayClose();

    bool SendRunInProgress() const { return m_run.InProgress(); }
    const SendRunSeams& RunSeams() const { return m_runSeams; }

  private:
    SendRunSeams WithWindowCallbacks(SendRunSeams seams);

    FormView& m_view;
    ResultCodes& m_codes;
    SendRunSeams m_runSeams;
    // One run for the window's life: a second send command while it is in
    // progress reaches the run, which ignores it without reading a field.
    SendRun m_run;
    bool m_closeRequested = false;
};

} // namespace httpsms
