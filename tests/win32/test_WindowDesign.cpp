// The window as it opens: every control where the design puts it, with its
// texts and defaults, the fixed frame, the fonts and the sign-up link; the
// rows are the ones the Qt window's tests check too.

#include "FormFixture.h"
#include "sending/BuildSettings.h"
#include "tests/frontend/WindowDesignRows.h"
#include "win32/ControlIds.h"
#include "win32/WideText.h"

#include <commctrl.h>
#include <gtest/gtest.h>

using namespace httpsms;
using namespace httpsms::win32;

namespace {

HWND Named(const FormFixture& fixture, std::string_view name) {
    const int id = ControlIdOf(name);
    return id == 0 ? fixture.Window() : fixture.Control(id);
}

// Measures the control's text in pixels in the control's own font. A fresh device context starts
// with the system font, so without the selection the width would be that of another face. The
// previous font goes back in before the context is released.
SIZE TextExtent(HWND control) {
    const std::wstring text = TextOf(control);
    HDC context = GetDC(control);
    HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    SIZE size{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &size);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return size;
}

// Gives the font as it was asked for, which need not be the one that is drawn; FaceInUse tells the
// latter.
LOGFONTW FontOf(HWND control) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof font,
               &font);
    return font;
}

// Selecting the font makes GDI choose a real face for it, and GetTextFaceW then names that choice.
// It differs from FontOf when the requested face is not installed and a substitute is taken.
std::wstring FaceInUse(HWND control) {
    HDC context = GetDC(control);
    HGDIOBJ previous =
        SelectObject(context, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(context, LF_FACESIZE, face);
    SelectObject(context, previous);
    ReleaseDC(control, context);
    return face;
}

} // namespace

TEST(WindowDesign, ControlsStandWhereTheDesignPutsThem) {
    FormFixture fixture;
    fixture.Show();
    for (const design::Control& row : design::kControls) {
        SCOPED_TRACE(std::string(row.name));
        HWND control = Named(fixture, row.name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(GetParent(control), Named(fixture, row.parent));
        const RECT place = PlaceInParent(control);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        EXPECT_EQ(place.right - place.left, row.width);
        EXPECT_EQ(place.bottom - place.top, row.height);
        EXPECT_TRUE(IsWindowVisible(control));
    }
}

TEST(WindowDesign, LabelsStandAtTheirPlacesSizedToTheirText) {
    FormFixture fixture;
    fixture.Show();
    for (const design::Control& row : design::kLabels) {
        SCOPED_TRACE(std::string(row.name));
        HWND label = Named(fixture, row.name);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(GetParent(label), Named(fixture, row.parent));
        EXPECT_EQ(TextOf(label), WideFromUtf8(row.text));
        const RECT place = PlaceInParent(label);
        EXPECT_EQ(place.left, row.left);
        EXPECT_EQ(place.top, row.top);
        EXPECT_EQ(place.bottom - place.top, 13);
        EXPECT_EQ(place.right - place.left, TextExtent(label).cx);
        EXPECT_TRUE(IsWindowVisible(label));
    }
}

TEST(WindowDesign, EveryTextAndDefault) {
    FormFixture fixture;
    for (const design::Control& row : design::kTexts) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(TextOf(Named(fixture, row.name)), WideFromUtf8(row.text));
    }
    EXPECT_EQ(LOWORD(SendMessageW(fixture.Control(kStatusBar1), SB_GETTEXTLENGTHW, 0, 0)), 0);
}

TEST(WindowDesign, WindowIsFixedCentredAndCaptioned) {
    FormFixture fixture;
    fixture.Show();
    RECT client;
    GetClientRect(fixture.Window(), &client);
    EXPECT_EQ(client.right, 440);
    EXPECT_EQ(client.bottom, 263);
    const LONG_PTR style = GetWindowLongPtrW(fixture.Window(), GWL_STYLE);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    HMENU systemMenu = GetSystemMenu(fixture.Window(), FALSE);
    for (UINT command : {UINT{SC_SIZE}, UINT{SC_MINIMIZE}, UINT{SC_MAXIMIZE}}) {
        // GetMenuState gives -1 only for an item that does not exist, so these commands must be
        // gone from the system menu, not merely greyed.
        EXPECT_EQ(GetMenuState(systemMenu, command, MF_BYCOMMAND), UINT(-1)) << command;
    }
    EXPECT_NE(GetMenuState(systemMenu, SC_CLOSE, MF_BYCOMMAND), UINT(-1));
    RECT outer;
    GetWindowRect(fixture.Window(), &outer);
    // Half of the space left over goes on each side: a window 450 wide on a screen 1920 wide
    // stands at 735. On a screen smaller than the window the difference is negative, and the
    // position is held at 0 so that the caption stays reachable.
    EXPECT_EQ(outer.left,
              std::max(0L, (GetSystemMetrics(SM_CXSCREEN) - (outer.right - outer.left)) / 2));
    EXPECT_EQ(outer.top,
              std::max(0L, (GetSystemMetrics(SM_CYSCREEN) - (outer.bottom - outer.top)) / 2));
    // An icon may be set on the window or come from its class; either one satisfies the check.
    EXPECT_NE(SendMessageW(fixture.Window(), WM_GETICON, ICON_BIG, 0) != 0 ||
                  GetClassLongPtrW(fixture.Window(), GCLP_HICON) != 0,
              false);
}

TEST(WindowDesign, FontsAreTheDesignsAtTheirHeights) {
    FormFixture fixture;
    for (int id : {kSendToNo, kSendMsg, kSMSUser, kProxyPort, kBitBtn1, kLabel5, kGroupBox1}) {
        const LOGFONTW font = FontOf(fixture.Control(id));
        EXPECT_STREQ(font.lfFaceName, L"新細明體") << id;
        // A negative height asks for the character height without internal leading; a positive one
        // would mean the whole cell and give smaller letters.
        EXPECT_EQ(font.lfHeight, -13) << id;
    }
    const LOGFONTW link = FontOf(fixture.Control(kLabel2));
    const std::wstring face = FaceInUse(fixture.Control(kLabel2));
    // The expected face depends on the machine: where GDI really draws MS Sans Serif, the link
    // must have asked for it, and otherwise it must have asked for the fallback by name.
    if (face == L"MS Sans Serif") {
        EXPECT_STREQ(link.lfFaceName, L"MS Sans Serif");
    } else {
        EXPECT_STREQ(link.lfFaceName, L"DejaVu Sans Condensed") << "in use: " << face;
    }
    EXPECT_EQ(link.lfHeight, -11);
    EXPECT_TRUE(link.lfUnderline);
    NONCLIENTMETRICSW metrics{};
    // The system call reads the structure's size first and fails if it is not set, leaving the
    // face name empty.
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    EXPECT_STREQ(FontOf(fixture.Control(kStatusBar1)).lfFaceName, metrics.lfStatusFont.lfFaceName);
}

TEST(WindowDesign, PasswordsShowStarsAndTheHiddenPartsAreNeverSeen) {
    FormFixture fixture;
    fixture.Show();
    for (int id : {kSMSPwd, kProxyPwd}) {
        EXPECT_EQ(SendMessageW(fixture.Control(id), EM_GETPASSWORDCHAR, 0, 0), L'*') << id;
    }
    EXPECT_EQ(SendMessageW(fixture.Control(kSMSUser), EM_GETPASSWORDCHAR, 0, 0), 0);
    // The label exists and carries its text, so only its visibility keeps it from the user.
    EXPECT_FALSE(IsWindowVisible(fixture.Control(kLabel4)));
    EXPECT_EQ(TextOf(fixture.Control(kLabel4)), L"Event Log :");
}

TEST(WindowDesign, LinkIsBlueAndOpensTheSignUpPageWhenClicked) {
    FormFixture fixture;
    fixture.Show();
    HWND link = fixture.Control(kLabel2);
    const std::string address = HTTPSMS_SIGNUP_URL;
    EXPECT_EQ(TextOf(link), std::wstring(address.begin(), address.end()));
    const RECT place = PlaceInParent(link);
    EXPECT_EQ(place.left, 144);
    EXPECT_EQ(place.top, 15);
    EXPECT_EQ(place.right - place.left, TextExtent(link).cx);
    // The whole address stays clear of the send button.
    EXPECT_LE(place.right, PlaceInParent(fixture.Control(kBitBtn1)).left);
    HDC context = GetDC(link);
    // A static control asks its parent for colours with this message when it paints. Sending it by
    // hand with a context of our own lets the parent set the text colour there, where it can be
    // read back without looking at pixels.
    SendMessageW(GetParent(link), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(context),
                 reinterpret_cast<LPARAM>(link));
    EXPECT_EQ(GetTextColor(context), RGB(0, 0, 255));
    ReleaseDC(link, context);
    fixture.Click(link);
    // The fixture collects the addresses to open, so exactly one entry shows that a single click
    // opens the page once.
    ASSERT_EQ(fixture.opened.size(), 1u);
    EXPECT_EQ(fixture.opened[0], std::wstring(address.begin(), address.end()));
    EXPECT_TRUE(fixture.errors.empty());
}

// At another DPI every figure of the design scales with it, fonts included.
// The edges scale, so controls that touch at 96 DPI (Panel1 and the status
// bar) touch at every other DPI.
TEST(WindowDesign, EverythingScalesWithTheMonitorsDpi) {
    for (const int dpi : {120, 144, 168, 192}) {
        SCOPED_TRACE(dpi);
        FormFixture fixture;
        fixture.Show();
        RECT suggested;
        GetWindowRect(fixture.Window(), &suggested);
        SendMessageW(fixture.Window(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };
        for (const design::Control& row : design::kControls) {
            SCOPED_TRACE(std::string(row.name));
            const RECT place = PlaceInParent(Named(fixture, row.name));
            EXPECT_EQ(place.left, scaled(row.left));
            EXPECT_EQ(place.top, scaled(row.top));
            EXPECT_EQ(place.right, scaled(row.left + row.width));
            EXPECT_EQ(place.bottom, scaled(row.top + row.height));
        }
        const RECT panel = PlaceInParent(fixture.Control(kPanel1));
        const RECT status = PlaceInParent(fixture.Control(kStatusBar1));
        EXPECT_EQ(panel.bottom, status.top);
        EXPECT_EQ(FontOf(fixture.Control(kSendMsg)).lfHeight, -scaled(13));
        EXPECT_EQ(FontOf(fixture.Control(kLabel2)).lfHeight, -scaled(11));
    }
}
