#pragma once
// Unit SMS, native: the program's one window, TForm1, with its controls
// under their design names and its three handlers, made of the system's own
// controls. The window only shows and reads; the send run, the exchange and
// the result codes do the work.

#include "frontend/FormController.h"
#include "frontend/FormDesign.h"
#include "sending/ActivityLog.h"
#include "sending/GatewayExchange.h"
#include "sending/ResultCodes.h"
#include "sending/SendRun.h"
#include "sending/net/NetworkDialing.h"
#include "win32/TSpinEdit.h"

#include <functional>
#include <string_view>
#include <vector>
#include <windows.h>

namespace httpsms::win32 {

// The form's seams, and the link's address taken instead of opened.
struct FormSeams : httpsms::FormSeams {
    std::function<void(HWND owner, const wchar_t* address)> openAddress;
};

class TForm1 : private FormView {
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

    bool SendRunInProgress() const { return m_form.SendRunInProgress(); }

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
    // A control and where the design puts it, in pixels at 96 DPI; a label
    // sized to its text takes its width (and a link its height) from it.
    struct Placed {
        HWND control;
        RECT design;
        design::Font font;
        bool widthFromText;
        bool heightFromText;
    };

    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleCatching(UINT message, WPARAM wParam, LPARAM lParam);
    void Command(int id, int code);
    HWND* Member(std::string_view name);
    class ControlMaker;
    void CreateWindowFrame(const wchar_t* caption);
    // Whether a control takes its size from the design or from its text.
    enum class Sizing { FromDesign, FromText };
    HWND MakeControl(const wchar_t* className, const wchar_t* text, DWORD style,
                     DWORD extendedStyle, HWND parent, int id, Placed placed);
    HWND CreateLabel(const wchar_t* text, HWND parent, int id, int left, int top);
    // Makes the fonts for `dpi` and gives each control its font and place.
    void Layout(UINT dpi);
    void SizeFrame(UINT dpi);
    void Centre();
    RECT PlaceOf(const Placed& placed, const wchar_t* text, UINT dpi) const;
    void Place(const Placed& placed);
    void MakeFonts(UINT dpi);
    HFONT FontOf(design::Font kind) const;
    void MoveFocus(HWND to);
    void MakeDefault(HWND button);
    void ShowStatus(const Text& status) override;
    void ProcessEvents() override;
    void ShowCurrentException() override;
    void Close() override;
    // Processes the window's pending messages while a request waits and
    // before each request.
    void IdAntiFreeze1();

    HWND m_handle = nullptr;
    UINT m_dpi = 96;
    std::vector<Placed> m_placed;
    HFONT m_windowFont = nullptr;
    HFONT m_linkFont = nullptr;
    HFONT m_statusFont = nullptr;
    HWND m_focus = nullptr;
    HWND m_default = nullptr;
    unsigned m_recipientsVersion = 0;
    std::function<void(HWND, const wchar_t*)> m_openAddress;
    FormController m_form;
};

} // namespace httpsms::win32
