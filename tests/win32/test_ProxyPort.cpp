// The proxy port field: what typing (keys and input methods) may put in,
// what a paste may, the arrows and arrow keys, and the value the run gets.

#include "FormFixture.h"

#include <commctrl.h>
#include <functional>
#include <gtest/gtest.h>
#include <imm.h>
#include <set>
#include <vector>

using namespace httpsms;
using namespace httpsms::win32;

namespace {

// Opens the window with the focus in the port field and counts the refusals its hook reports, so
// each test starts from the default "8080" and a count of zero.
struct PortFixture : FormFixture {
    PortFixture() {
        Show();
        port = Control(kProxyPort);
        form->ProxyPort.SetRefusedHook([this] { ++refusals; });
        SetFocus(port);
        // Position 4 is the end of "8080", so typed characters are appended: "1" gives "80801".
        SendMessageW(port, EM_SETSEL, 4, 4);
    }
    HWND port = nullptr;
    int refusals = 0;
};

} // namespace

// Each character is judged alone: "ab1" is refused twice and still leaves "80801". The full-width
// digit is refused although it is a digit, and backspace passes as an editing key, leaving "808".
TEST(ProxyPort, TypingTakesDigitsSignsAndTheDecimalSeparatorOnly) {
    const struct {
        const wchar_t* typed;
        const wchar_t* text;
        int refusals;
    } rows[] = {
        {L"1", L"80801", 0}, {L"-+", L"8080-+", 0}, {L".", L"8080.", 0}, {L"a", L"8080", 1},
        {L" ", L"8080", 1},  {L"ab1", L"80801", 2}, {L"８", L"8080", 1}, {L"\r", L"8080", 1},
        {L"\n", L"8080", 1}, {L"\b", L"808", 0},
    };
    for (const auto& row : rows) {
        // Shown as a character code, because some rows hold control characters that would not be
        // readable in a failure message.
        SCOPED_TRACE(testing::Message() << "typed " << int(row.typed[0]));
        PortFixture fixture;
        fixture.Type(row.typed);
        EXPECT_EQ(TextOf(fixture.port), row.text);
        EXPECT_EQ(fixture.refusals, row.refusals);
    }
}

// Unlike the other single-line fields, this one treats Enter as a refused character, so no
// incomplete-input error may appear.
TEST(ProxyPort, EnterIsRefusedAndStartsNoRun) {
    PortFixture fixture;
    fixture.Key(VK_RETURN);
    EXPECT_EQ(fixture.refusals, 1);
    EXPECT_TRUE(fixture.errors.empty());
    EXPECT_EQ(TextOf(fixture.port), L"8080");
}

TEST(ProxyPort, InputMethodTextMeetsTheSameFilter) {
    PortFixture fixture;
    PostMessageW(fixture.port, WM_IME_CHAR, L'字', 1);
    PostMessageW(fixture.port, WM_IME_CHAR, L'5', 1);
    // Posted messages only wait in the queue; the text is unchanged until they are pumped.
    fixture.Pump();
    EXPECT_EQ(TextOf(fixture.port), L"80805");
    EXPECT_EQ(fixture.refusals, 1);
}

// WM_SETTEXT puts text in without the typing filter, so no refusal is counted, and leaving the
// field does not correct it. Text that is no number has the value 0, and "$" marks hexadecimal:
// $1F90 is 4096 + 3840 + 144 = 8080.
TEST(ProxyPort, AnyPastedTextStaysAndStandsForItsValue) {
    PortFixture fixture;
    SendMessageW(fixture.port, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"abc"));
    fixture.Key(VK_TAB);
    EXPECT_EQ(TextOf(fixture.port), L"abc");
    EXPECT_EQ(fixture.form->ProxyPort.Value(), 0);
    EXPECT_EQ(fixture.refusals, 0);
    SendMessageW(fixture.port, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"$1F90"));
    EXPECT_EQ(fixture.form->ProxyPort.Value(), 8080);
}

TEST(ProxyPort, ArrowKeysAndArrowsStepTheValue) {
    PortFixture fixture;
    fixture.Key(VK_UP);
    EXPECT_EQ(TextOf(fixture.port), L"8081");
    fixture.Key(VK_DOWN);
    fixture.Key(VK_DOWN);
    EXPECT_EQ(TextOf(fixture.port), L"8079");
    // "x" counts as 0, so one step down gives "-1"; the value does not stop at zero.
    SendMessageW(fixture.port, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"x"));
    fixture.Key(VK_DOWN);
    EXPECT_EQ(TextOf(fixture.port), L"-1");

    HWND arrows = fixture.form->ProxyPort.Arrows();
    RECT inside;
    GetClientRect(arrows, &inside);
    // The focus is moved away first so that the check after the click proves the arrows bring it
    // back.
    SetFocus(fixture.Control(kSMSUser));
    // A quarter of the way down lies in the up arrow and three quarters in the down arrow, taking
    // the value from -1 to 0 and back.
    fixture.Click(arrows, inside.right / 2, inside.bottom / 4);
    EXPECT_EQ(TextOf(fixture.port), L"0");
    EXPECT_EQ(GetFocus(), fixture.port);
    fixture.Click(arrows, inside.right / 2, inside.bottom * 3 / 4);
    EXPECT_EQ(TextOf(fixture.port), L"-1");
    EXPECT_EQ(fixture.refusals, 0);
}

// A commit of the input method's own, as the system's IME sends it.
TEST(ProxyPort, InputMethodCommitMeetsTheSameFilter) {
    // A refused commit counts once however long it is: two characters give one refusal here, while
    // typed "ab1" gives two.
    const struct {
        const wchar_t* committed;
        const wchar_t* text;
        int refusals;
    } rows[] = {
        {L"12", L"808012", 0},
        {L"十二", L"8080", 1},
    };
    for (const auto& row : rows) {
        PortFixture fixture;
        HIMC context = ImmGetContext(fixture.port);
        ASSERT_NE(context, nullptr);
        ImmSetOpenStatus(context, TRUE);
        // The length is passed in bytes, not characters, and without the terminator: "12" makes 4.
        const auto bytes = static_cast<DWORD>(wcslen(row.committed) * sizeof(wchar_t));
        ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(row.committed), bytes,
                                 nullptr, 0);
        // Completing the composition makes the input method commit its string; the field gets the
        // outcome through messages, hence the Pump before the checks.
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        ImmReleaseContext(fixture.port, context);
        fixture.Pump();
        EXPECT_EQ(TextOf(fixture.port), row.text);
        EXPECT_EQ(fixture.refusals, row.refusals);
    }
}

// What the arrows show on the window's surface, pixel by pixel.
std::vector<COLORREF> ArrowPixels(HWND window, HWND arrows) {
    RECT place;
    GetWindowRect(arrows, &place);
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&place), 2);
    HDC context = GetDC(window);
    std::vector<COLORREF> pixels;
    for (int y = place.top; y < place.bottom; ++y) {
        for (int x = place.left; x < place.right; ++x) {
            pixels.push_back(GetPixel(context, x, y));
        }
    }
    ReleaseDC(window, context);
    return pixels;
}

// The edit repaints itself whenever the focus comes or goes, over the
// arrows inside it; they must be drawn again each time, not only when
// something else happens to repaint them.
TEST(ProxyPort, TheArrowsStayDrawnWhileTheFocusComesAndGoesAndTextIsTyped) {
    PortFixture fixture;
    HWND arrows = fixture.form->ProxyPort.Arrows();
    SetFocus(fixture.Control(kProxyHost));
    RedrawWindow(fixture.Window(), nullptr, nullptr,
                 RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    fixture.Pump();
    const std::vector<COLORREF> drawn = ArrowPixels(fixture.Window(), arrows);
    ASSERT_GT(std::set<COLORREF>(drawn.begin(), drawn.end()).size(), 1u) << "no arrows to see";
    const struct {
        const char* name;
        std::function<void()> act;
        bool focusOnPort;
    } steps[] = {
        {"tabbed in", [&fixture] { fixture.Key(VK_TAB); }, true},
        {"typed", [&fixture] { fixture.Type(L"1"); }, true},
        {"tabbed out", [&fixture] { fixture.Key(VK_TAB); }, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.act();
        UpdateWindow(fixture.Window());
        fixture.Pump();
        EXPECT_EQ(GetFocus() == fixture.port, step.focusOnPort);
        EXPECT_TRUE(ArrowPixels(fixture.Window(), arrows) == drawn);
    }
}
