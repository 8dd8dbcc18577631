// The keyboard as the design gives it: the focus at start, the tab order,
// Enter in each kind of field and on the buttons, the access keys, Escape.
// Keys arrive as the posted messages the keyboard makes and pass through
// the window's message loop step.

#include "FormFixture.h"
#include "tests/frontend/WindowDesignRows.h"
#include "win32/ControlIds.h"

#include <gtest/gtest.h>
#include <string_view>

using namespace httpsms;
using namespace httpsms::win32;

namespace {

// These tests never fill in the user name and password, so a send command shows up as one entry
// with this text in fixture.errors, and an empty list means no send was started.
const std::wstring kIncomplete = L"資料輸入不完整 !";

} // namespace

TEST(Keyboard, FocusStartsOnTheSendButtonAndTabGoesRoundInTheDesignsOrder) {
    FormFixture fixture;
    fixture.Show();
    EXPECT_EQ(GetFocus(), fixture.Control(kBitBtn1));
    for (std::size_t step = 1; step <= std::size(design::kTabOrder); ++step) {
        fixture.Key(VK_TAB);
        const std::string_view expected = design::kTabOrder[step % std::size(design::kTabOrder)];
        EXPECT_EQ(GetFocus(), fixture.Control(ControlIdOf(expected))) << expected;
    }
    for (std::size_t step = std::size(design::kTabOrder); step > 0; --step) {
        fixture.Key(VK_TAB, {VK_SHIFT});
        const std::string_view expected = design::kTabOrder[step - 1];
        EXPECT_EQ(GetFocus(), fixture.Control(ControlIdOf(expected))) << "back to " << expected;
    }
}

TEST(Keyboard, TabInTheMultiLineFieldsMovesOnAndInsertsNothing) {
    FormFixture fixture;
    fixture.Show();
    SetFocus(fixture.Control(kSendMsg));
    fixture.Key(VK_TAB);
    EXPECT_EQ(GetFocus(), fixture.Control(kSMSUser));
    // Comparing the whole default text catches a tab character put in at any position.
    EXPECT_EQ(TextOf(fixture.Control(kSendMsg)), L"測試藉由KorvaneHTTP\r\n發手機簡訊\r\n");
}

// The modified Enters come first because errors only accumulate: the list must still be empty
// before the plain Enter adds its single entry. Each field gets a new fixture for the same reason.
TEST(Keyboard, EnterInASingleLineFieldIsTheSendCommandButNotWithShiftOrCtrl) {
    for (int id : {kSMSUser, kSMSPwd, kProxyHost, kProxyUser, kProxyPwd}) {
        SCOPED_TRACE(id);
        FormFixture fixture;
        fixture.Show();
        SetFocus(fixture.Control(id));
        fixture.Key(VK_RETURN, {VK_SHIFT});
        fixture.Key(VK_RETURN, {VK_CONTROL});
        EXPECT_TRUE(fixture.errors.empty());
        fixture.Key(VK_RETURN);
        ASSERT_EQ(fixture.errors.size(), 1u);
        EXPECT_EQ(fixture.errors[0], kIncomplete);
        // Still empty, so none of the three Enters left a character behind.
        EXPECT_EQ(TextOf(fixture.Control(id)), L"");
    }
}

TEST(Keyboard, EnterAndSpaceOnAButtonActivateThatButton) {
    {
        FormFixture fixture;
        fixture.Show();
        // No SetFocus is needed, as the window opens with the send button focused.
        fixture.Key(VK_RETURN);
        EXPECT_EQ(fixture.errors, std::vector<std::wstring>{kIncomplete});
    }
    {
        FormFixture fixture;
        fixture.Show();
        fixture.Key(VK_SPACE);
        EXPECT_EQ(fixture.errors, std::vector<std::wstring>{kIncomplete});
    }
    {
        FormFixture fixture;
        fixture.Show();
        fixture.Key(VK_TAB);
        // ASSERT rather than EXPECT: with the focus elsewhere, the Enter below would test another
        // control.
        ASSERT_EQ(GetFocus(), fixture.Control(kBitBtn2));
        fixture.Key(VK_RETURN);
        EXPECT_TRUE(fixture.Closed());
        EXPECT_TRUE(fixture.errors.empty());
    }
}

TEST(Keyboard, EnterInTheMultiLineFieldsStartsANewLine) {
    for (int id : {kSendToNo, kSendMsg}) {
        FormFixture fixture;
        fixture.Show();
        SetFocus(fixture.Control(id));
        // With the caret at position 0, the new line break must be the first two characters,
        // whatever default text follows it.
        SendMessageW(fixture.Control(id), EM_SETSEL, 0, 0);
        fixture.Key(VK_RETURN);
        EXPECT_EQ(TextOf(fixture.Control(id)).substr(0, 2), L"\r\n") << id;
        EXPECT_TRUE(fixture.errors.empty());
        EXPECT_FALSE(fixture.Closed());
    }
}

TEST(Keyboard, AccessKeysInEitherCaseAndTheLetterAloneOnAButton) {
    const struct {
        WPARAM key;
        std::initializer_list<int> held;
        int focus;
        bool closes;
    } rows[] = {
        {'S', {VK_MENU}, kSMSUser, false},
        {'S', {VK_MENU, VK_SHIFT}, kSendToNo, false},
        {'S', {}, kBitBtn2, false},
        {'X', {VK_MENU}, kSMSUser, true},
        {'X', {VK_MENU, VK_SHIFT}, kProxyPort, true},
        {'X', {}, kBitBtn1, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << char(row.key) << " in " << row.focus);
        FormFixture fixture;
        fixture.Show();
        SetFocus(fixture.Control(row.focus));
        fixture.Key(row.key, row.held);
        EXPECT_EQ(fixture.Closed(), row.closes);
        EXPECT_EQ(fixture.errors.size(), row.closes ? 0u : 1u);
        // The access key clicks; it leaves the focus where it was.
        if (!row.closes) {
            EXPECT_EQ(GetFocus(), fixture.Control(row.focus));
        }
    }
}

// Presses OK on every message box of this thread as soon as it is active.
class MessageBoxAnswerer {
  public:
    MessageBoxAnswerer()
        : m_hook(SetWindowsHookExW(WH_CBT, Answer, nullptr, GetCurrentThreadId())) {}
    ~MessageBoxAnswerer() { UnhookWindowsHookEx(m_hook); }
    MessageBoxAnswerer(const MessageBoxAnswerer&) = delete;
    MessageBoxAnswerer& operator=(const MessageBoxAnswerer&) = delete;
    static inline int answered = 0;

  private:
    static LRESULT CALLBACK Answer(int code, WPARAM wParam, LPARAM lParam) {
        wchar_t className[16] = {};
        if (code == HCBT_ACTIVATE &&
            GetClassNameW(reinterpret_cast<HWND>(wParam), className, 16) > 0 &&
            std::wstring_view(className) == L"#32770") {
            ++answered;
            PostMessageW(reinterpret_cast<HWND>(wParam), WM_COMMAND, IDOK, 0);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    HHOOK m_hook;
};

// With the real error box: once it is closed, the control the access key was
// typed in has the focus again, as in the Qt window.
TEST(Keyboard, AfterTheErrorBoxOfAnAccessKeyTheFocusIsBackWhereItWas) {
    for (int id : {kSMSUser, kSendToNo, kProxyPort, kBitBtn2}) {
        SCOPED_TRACE(id);
        FormFixture fixture;
        fixture.Show();
        ErrorDisplay::SetHook({});
        const MessageBoxAnswerer answerer;
        MessageBoxAnswerer::answered = 0;
        SetFocus(fixture.Control(id));
        fixture.Key('S', id == kBitBtn2 ? std::initializer_list<int>{}
                                        : std::initializer_list<int>{VK_MENU});
        EXPECT_EQ(MessageBoxAnswerer::answered, 1);
        EXPECT_EQ(GetFocus(), fixture.Control(id));
    }
}

// The ids cover both buttons, both multi-line fields, a single-line field and the port, since each
// kind handles keys differently.
TEST(Keyboard, EscapeDoesNothingAnywhere) {
    for (int id : {kBitBtn1, kBitBtn2, kSendToNo, kSendMsg, kSMSUser, kProxyPort}) {
        FormFixture fixture;
        fixture.Show();
        SetFocus(fixture.Control(id));
        fixture.Key(VK_ESCAPE);
        EXPECT_FALSE(fixture.Closed()) << id;
        EXPECT_TRUE(fixture.errors.empty()) << id;
        EXPECT_EQ(GetFocus(), fixture.Control(id));
    }
}
