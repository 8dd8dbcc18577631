// Start and send: the result codes at creation, the error display and its
// caption, whole runs against a loopback gateway (request bytes, status
// texts painted at once, "SMSLog.txt"), the close during a wait and during
// the pause, and the fields code page 950 cannot carry.

#include "FormFixture.h"
#include "frontend/ApplicationTitle.h"
#include "frontend/ProgramEntry.h"
#include "tests/support/LoopbackServer.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace httpsms;
using namespace httpsms::win32;

namespace {

const char kSuccess[] = "HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n0:OK";

std::wstring StatusLine(const FormFixture& fixture) {
    wchar_t text[256] = {};
    SendMessageW(fixture.Control(kStatusBar1), SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
    return text;
}

std::wstring Shown(const std::string& bytes) {
    const std::u16string text = DecodeCodePage950(bytes);
    return std::wstring(text.begin(), text.end());
}

// A gateway that answers each of `count` requests with success, one a
// connection.
std::vector<ScriptedExchange> Successes(std::size_t count) {
    return std::vector<ScriptedExchange>(count, ScriptedExchange(kSuccess));
}

ExchangeSettings At(const LoopbackServer& gateway) {
    ExchangeSettings settings;
    settings.sendAddress = gateway.Url("/api/send");
    return settings;
}

void SetText(HWND control, const wchar_t* text) {
    SendMessageW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text));
}

void Fill(FormFixture& fixture, const wchar_t* recipients) {
    SetText(fixture.Control(kSMSUser), L"user1");
    SetText(fixture.Control(kSMSPwd), L"fakepw");
    SetText(fixture.Control(kSendToNo), recipients);
}

// The text of a field at the moment its window is destroyed, once closed.
class TextAtDestroy {
  public:
    explicit TextAtDestroy(HWND field) {
        s_field = field;
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId());
    }
    ~TextAtDestroy() { UnhookWindowsHookEx(m_hook); }
    TextAtDestroy(const TextAtDestroy&) = delete;
    TextAtDestroy& operator=(const TextAtDestroy&) = delete;
    const std::wstring& Text() const { return s_text; }

  private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code >= 0 && call->message == WM_DESTROY &&
            call->hwnd == GetAncestor(s_field, GA_ROOT)) {
            s_text = TextOf(s_field);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_field = nullptr;
    static inline std::wstring s_text;
    HHOOK m_hook;
};

// The status bar's text at each of its paints.
class PaintRecorder {
  public:
    explicit PaintRecorder(HWND bar) {
        s_bar = bar;
        s_painted.clear();
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, Record, nullptr, GetCurrentThreadId());
    }
    ~PaintRecorder() { UnhookWindowsHookEx(m_hook); }
    PaintRecorder(const PaintRecorder&) = delete;
    PaintRecorder& operator=(const PaintRecorder&) = delete;
    std::wstring LastPainted() const { return s_painted.empty() ? L"" : s_painted.back(); }

  private:
    static LRESULT CALLBACK Record(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code >= 0 && call->message == WM_PAINT && call->hwnd == s_bar) {
            wchar_t text[256] = {};
            SendMessageW(s_bar, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text));
            s_painted.push_back(text);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static inline HWND s_bar = nullptr;
    static inline std::vector<std::wstring> s_painted;
    HHOOK m_hook;
};

} // namespace

TEST(StartAndSend, ResultCodesLoadAtCreation) {
    FormFixture fixture;
    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_EQ(fixture.form->Memo1.FindResultText("-1"), Cp950(u"帳號錯誤"));
}

TEST(StartAndSend, MissingResultCodesAreShownBeforeTheWindowOpensUnderTheProgramsTitle) {
    FormFixture fixture({.withResultCodes = false, .exchange = {}});
    EXPECT_EQ(fixture.errors, std::vector<std::wstring>{L"Cannot open file ErrCode.txt."});
    // This program's file is win32-window-tests.exe; the first letter keeps its case.
    EXPECT_EQ(fixture.captions, std::vector<std::wstring>{L"win32-window-tests"});
    EXPECT_EQ(fixture.visibleWhenShown, std::vector<bool>{false});
    fixture.Show();
    EXPECT_EQ(fixture.form->Memo1.LineCount(), 1u);
    EXPECT_EQ(fixture.form->Memo1.Line(0), "Memo1");
    EXPECT_EQ(GetFocus(), fixture.Control(kBitBtn1));
}

TEST(StartAndSend, WholeSendThroughTheWindow) {
    LoopbackServer gateway(Successes(1));
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0912345678");
    fixture.Click(fixture.Control(kBitBtn1));

    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_EQ(StatusLine(fixture), L"傳送成功");
    EXPECT_EQ(fixture.pauses,
              std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(3000)});
    EXPECT_EQ(Shown(ReadBytes(fixture.Directory() / "SMSLog.txt")),
              L"2026/12/22 14:05:09; 傳送給 : 0912345678 ; 結果 : 傳送成功\r\n");
    const std::vector<std::string> requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 1u);
    // The body carries the fake password; compared without printing it.
    const std::string body = requests.front().substr(requests.front().find("\r\n\r\n") + 4);
    const std::string expected =
        "CID=user1&CPW=fakepw&N=0912345678&M="
        "%B4%FA%B8%D5%C2%C7%A5%D1KorvaneHTTP%0D%0A%B5o%A4%E2%BE%F7%C2%B2%B0T%0D%0A";
    EXPECT_TRUE(body == expected) << "request body differs";
    EXPECT_EQ(requests.front().rfind("POST /api/send HTTP/1.1\r\n", 0), 0u);
}

// The pause is a plain wait: a result the status bar has not painted by then
// stays unseen until the next recipient's notice replaces it.
TEST(StartAndSend, EveryResultIsPaintedBeforeItsPause) {
    LoopbackServer gateway(Successes(2));
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0911\r\n0922");
    PaintRecorder recorder(fixture.Control(kStatusBar1));
    std::vector<std::wstring> lastPaintedAtPause;
    fixture.duringPause = [&] { lastPaintedAtPause.push_back(recorder.LastPainted()); };
    fixture.Click(fixture.Control(kBitBtn1));

    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_EQ(lastPaintedAtPause, (std::vector<std::wstring>{L"傳送成功", L"傳送成功"}));
    EXPECT_EQ(gateway.Requests().size(), 2u);
}

// What the screen shows of the status bar: how many of its pixels are dark,
// as text is.
int DarkPixelsOnScreen(HWND bar) {
    RECT place;
    GetWindowRect(bar, &place);
    HDC screen = GetDC(nullptr);
    int dark = 0;
    for (LONG y = place.top + 2; y < place.bottom - 2; ++y) {
        for (LONG x = place.left + 2; x < place.left + 120; ++x) {
            const COLORREF pixel = GetPixel(screen, x, y);
            if (GetRValue(pixel) + GetGValue(pixel) + GetBValue(pixel) < 200) {
                ++dark;
            }
        }
    }
    ReleaseDC(nullptr, screen);
    return dark;
}

// Seen, not only painted: the screen itself shows each result in its pause.
TEST(StartAndSend, EveryResultIsOnTheScreenDuringItsPause) {
    LoopbackServer gateway(Successes(1));
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0911");
    HWND bar = fixture.Control(kStatusBar1);
    const int before = DarkPixelsOnScreen(bar);
    int duringPause = 0;
    fixture.duringPause = [&] { duringPause = DarkPixelsOnScreen(bar); };
    fixture.Click(fixture.Control(kBitBtn1));

    EXPECT_EQ(before, 0);
    EXPECT_GT(duringPause, 10);
}

TEST(StartAndSend, WindowWorksWhileARequestWaitsAndACloseCancelsTheRun) {
    // A gateway that takes the request and never answers.
    ScriptedExchange holding;
    holding.after = AfterSend::KeepOpen;
    LoopbackServer gateway;
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0911\r\n0922");
    HWND proxyUser = fixture.Control(kProxyUser);
    HWND window = fixture.Window();
    HWND button = fixture.Control(kBitBtn1);
    // From the gateway's thread, as the user would while the request waits:
    // type into a field, click send again, then Alt+X.
    holding.onRequest = [proxyUser, window, button] {
        for (wchar_t c : std::wstring_view(L"typed")) {
            PostMessageW(proxyUser, WM_CHAR, c, 1);
        }
        PostMessageW(button, BM_CLICK, 0, 0);
        PostMessageW(window, WM_SYSCHAR, L'x', LPARAM{1} << 29);
    };
    gateway.Add(holding);
    TextAtDestroy typed(proxyUser);
    fixture.Click(fixture.Control(kBitBtn1));

    EXPECT_EQ(typed.Text(), L"typed");
    EXPECT_EQ(gateway.Requests().size(), 1u);
    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_TRUE(fixture.pauses.empty());
    EXPECT_EQ(Shown(ReadBytes(fixture.Directory() / "SMSLog.txt")),
              L"2026/12/22 14:05:09; 錯誤發生 : Socket Error # 10004\r\n"
              L"Interrupted system call. - 閘道可能已收到此簡訊，重送前請先確認\r\n"
              L"2026/12/22 14:05:09; 傳送給 : 0911 ; 結果 : \r\n");
    EXPECT_FALSE(fixture.form->SendRunInProgress());
    EXPECT_TRUE(fixture.Closed());
}

// The close arrives while the window processes nothing; it is seen before the
// next request, so the gateway gets no further message.
TEST(StartAndSend, CloseDuringThePauseSendsNothingMore) {
    LoopbackServer gateway(Successes(2));
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0911\r\n0922");
    fixture.duringPause = [&fixture] { PostMessageW(fixture.Window(), WM_CLOSE, 0, 0); };
    fixture.Click(fixture.Control(kBitBtn1));

    EXPECT_EQ(gateway.Requests().size(), 1u);
    EXPECT_EQ(fixture.pauses.size(), 1u);
    EXPECT_EQ(Shown(ReadBytes(fixture.Directory() / "SMSLog.txt")),
              L"2026/12/22 14:05:09; 傳送給 : 0911 ; 結果 : 傳送成功\r\n");
    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_TRUE(fixture.Closed());
}

TEST(StartAndSend, FieldsCodePage950CannotCarryRefuseTheSend) {
    const struct {
        int field;
        const wchar_t* text;
        const wchar_t* shown;
    } rows[] = {
        {kSendMsg, L"笑😀", L"「發送簡訊」含有碼頁 950 (Big5) 無法表示的字元 U+1F600."},
        {kSendToNo, L"0912é", L"「發送到手機號碼」含有碼頁 950 (Big5) 無法表示的字元 U+00E9."},
        {kSMSUser, L"ü", L"「Korvane使用者名稱」含有碼頁 950 (Big5) 無法表示的字元 U+00FC."},
        {kSMSPwd, L"pwé", L"「Korvane使用者密碼」含有碼頁 950 (Big5) 無法表示的字元."},
        {kProxyHost, L"ĥost", L"「Proxy 主機」含有碼頁 950 (Big5) 無法表示的字元 U+0125."},
        {kProxyPwd, L"é", L"「Proxy Password」含有碼頁 950 (Big5) 無法表示的字元."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.field);
        LoopbackServer gateway(Successes(1));
        FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
        fixture.Show();
        Fill(fixture, L"0912345678");
        if (row.field != kProxyHost) {
            SetText(fixture.Control(kProxyHost), L"127.0.0.1");
        }
        SetText(fixture.Control(row.field), row.text);
        fixture.Key(VK_RETURN);

        EXPECT_EQ(fixture.errors, std::vector<std::wstring>{row.shown});
        EXPECT_TRUE(gateway.Requests().empty());
        EXPECT_FALSE(std::filesystem::exists(fixture.Directory() / "SMSLog.txt"));
        EXPECT_TRUE(fixture.form->LogList.Entries().empty());
        EXPECT_EQ(StatusLine(fixture), L"");
    }
}

// Each recipient's line is read when its turn comes, from the edit as it is
// then, whether the user typed the change or it was put in whole.
TEST(StartAndSend, RecipientsChangedDuringARunAreReadAfresh) {
    LoopbackServer gateway(Successes(2));
    FormFixture fixture({.withResultCodes = true, .exchange = At(gateway)});
    fixture.Show();
    Fill(fixture, L"0911\r\n0922");
    fixture.duringPause = [&fixture] {
        SetText(fixture.Control(kSendToNo), L"0911\r\n0933");
        fixture.duringPause = nullptr;
    };
    fixture.Click(fixture.Control(kBitBtn1));

    const std::vector<std::string> requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].find("&N=0933&"), std::string::npos);
    EXPECT_TRUE(fixture.errors.empty());
}

// What the program's entry does with a failure that leaves the window, or
// the making of it: shown as any other with the full stop, status 1, and
// never std::terminate, whatever was thrown.
TEST(StartAndSend, WhatEscapesTheWindowIsShownAndEndsTheProgramWithStatusOne) {
    struct Row {
        const char* name;
        std::function<int()> body;
        int status;
        std::vector<std::wstring> shown;
    };
    const Row rows[] = {
        {"a clean end", [] { return 0; }, 0, {}},
        {"a Failure",
         []() -> int { throw Failure(ExchangeFailure::UndefinedSituation); },
         1,
         {L"Undefined situation."}},
        {"another std::exception",
         []() -> int { throw std::length_error("vector too long"); },
         1,
         {L"vector too long."}},
        {"not a std::exception", []() -> int { throw 42; }, 1, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::wstring> shown;
        ErrorDisplay::SetHook(
            [&shown](const std::wstring&, const std::wstring& text) { shown.push_back(text); });
        const ProgramEntry entry([] { ErrorDisplay::ShowCurrentException(nullptr); });
        EXPECT_EQ(entry.Run(row.body), row.status);
        ErrorDisplay::SetHook({});
        EXPECT_EQ(shown, row.shown);
    }
}
