#pragma once
// Unit SMS, native: the program's one window, TForm1, with its controls
// under their design names and its three handlers, made of the system's own
// controls. The window only shows and reads; the send run, the exchange and
// the result codes do the work.

#include "sending/ActivityLog.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"
#include "sending/net/NetworkDialing.h"
#include "win32/TSpinEdit.h"

#include <functional>
#include <vector>
#include <windows.h>

namespace httpsms::win32 {

// What the window hands its exchange and its send runs. Tests shorten the
// limits and the pause, point the working directory at a scratch folder and
// take the link's address instead of opening it. The run's status callback
// is the window's own and is not taken from here.
struct FormSeams {
    ExchangeSettings exchange;
    DialerFactory dialer = MakeNetworkDialer;
    SendRunSeams run;
    std::function<void(HWND owner, const wchar_t* address)> openAddress;
};

class TForm1 {
  public:
    explicit TForm1(FormSeams seams = {});
    ~TForm1();
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    HWND Handle() const { return m_handle; }
    // Centres the window on the screen and shows it.
    void Show();

    // Loads the result-code table; a failure is shown and start-up goes on.
    void FormCreate();
    // One send run over the fields; ignored while a run is in progress.
    void BitBtn1Click();
    // Opens the sign-up page through the shell; the outcome is not looked at.
    void Label2Click();

    bool SendRunInProgress() const { return m_run.InProgress(); }

    HWND Panel1 = nullptr;
    HWND StatusBar1 = nullptr;
    HWND Label1 = nullptr;
    HWND Label2 = nullptr;
    HWND BitBtn1 = nullptr;
    HWND BitBtn2 = nullptr;
    HWND Label5 = nullptr;
    HWND SendToNo = nullptr;
    HWND Label6 = nullptr;
    HWND SendMsg = nullptr;
    HWND SMSUser = nullptr;
    HWND SMSPwd = nullptr;
    GatewayExchange IdHTTP1;
    HWND GroupBox1 = nullptr;
    HWND ProxyHost = nullptr;
    TSpinEdit ProxyPort;
    HWND Label3 = nullptr;
    HWND ProxyUser = nullptr;
    HWND ProxyPwd = nullptr;
    // The activity log, never shown; it lasts as long as the window.
    ActivityLog LogList;
    HWND Label4 = nullptr;
    // The result-code table, never shown; "Memo1" until "ErrCode.txt" loads.
    ResultCodes Memo1;

  private:
    enum class FontKind { Window, Link, Status };
    // A control and where the design puts it, in pixels at 96 DPI; a label
    // sized to its text takes its width (and a link its height) from it.
    struct Placed {
        HWND control;
        RECT design;
        FontKind font;
        bool widthFromText;
        bool heightFromText;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleCatching(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code);
    void CreateWindowFrame();
    void CreateCommandPanel();
    void CreateRecipientControls();
    void CreateAccountControls();
    void CreateProxyControls();
    HWND MakeControl(const wchar_t* className, const wchar_t* text, DWORD style, HWND parent,
                     int id, RECT design, FontKind font = FontKind::Window);
    HWND MakeLabel(const wchar_t* text, HWND parent, int id, int left, int top);
    HWND MakeEdit(const wchar_t* label, HWND parent, int id, int labelId, RECT design,
                  bool password);
    void Layout(UINT dpi);
    void MakeFonts(UINT dpi);
    HFONT FontOf(FontKind kind) const;
    void ShowStatus(const Text& status);
    void MoveFocus(HWND to);
    void MakeDefault(HWND button);
    void Close();
    // Processes the window's pending messages while a request waits and
    // before each request.
    void IdAntiFreeze1();
    // The seams given, with the window's status line and message processing.
    SendRunSeams WithWindowCallbacks(SendRunSeams seams);

    HWND m_handle = nullptr;
    std::vector<Placed> m_placed;
    HFONT m_windowFont = nullptr;
    HFONT m_linkFont = nullptr;
    HFONT m_statusFont = nullptr;
    HWND m_focus = nullptr;
    HWND m_default = nullptr;
    unsigned m_recipientsVersion = 0;
    SendRunSeams m_runSeams;
    std::function<void(HWND, const wchar_t*)> m_openAddress;
    // One run for the window's life: a second send command while it is in
    // progress is ignored by the run itself.
    SendRun m_run;
    bool m_closeRequested = false;
};

} // namespace httpsms::win32
