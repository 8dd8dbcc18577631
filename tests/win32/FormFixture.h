#pragma once
// One Win32 TForm1 over a scratch working directory, with the error display
// captured instead of shown, the pause recorded instead of slept and the
// link's address taken instead of opened; and the few calls that drive it
// with the messages the system sends for keys, clicks and pastes.

#include "sending/CodePage.h"
#include "tests/frontend/RecordedRunSeams.h"
#include "win32/ControlIds.h"
#include "win32/ErrorDisplay.h"
#include "win32/SMS.h"
#include "win32/TApplication.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

namespace httpsms::win32 {

inline Text Cp950(std::u16string_view text) {
    return EncodeCodePage950(text).bytes;
}

inline std::string ReadBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary) << bytes;
}

// A fresh folder under the temporary one, removed with what it holds.
class ScratchFolder {
  public:
    ScratchFolder() {
        static unsigned made = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("httpsms-win32-" + std::to_string(GetCurrentProcessId()) + "-" +
                  std::to_string(++made));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// The control with `id` among all of the window's descendants.
inline HWND FindControl(HWND window, int id) {
    struct Search {
        int id;
        HWND found;
    } search{id, nullptr};
    EnumChildWindows(
        window,
        [](HWND child, LPARAM state) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(state);
            if (GetDlgCtrlID(child) == wanted->id) {
                wanted->found = child;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

inline std::wstring TextOf(HWND control) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

// Where a control stands in its parent's client area.
inline RECT PlaceInParent(HWND control) {
    RECT place;
    GetWindowRect(control, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(control), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

struct FixtureOptions {
    bool withResultCodes = true;
    ExchangeSettings exchange;
};

class FormFixture {
  public:
    explicit FormFixture(FixtureOptions options = {}) {
        ErrorDisplay::SetHook([this](const std::wstring& caption, const std::wstring& text) {
            captions.push_back(caption);
            errors.push_back(text);
            visibleWhenShown.push_back(form != nullptr && IsWindowVisible(form->Handle()));
        });
        if (options.withResultCodes) {
            WriteBytes(Directory() / "ErrCode.txt", Cp950(u"0=傳送成功\r\n-1=帳號錯誤\r\n"));
        }
        FormSeams seams;
        seams.exchange = options.exchange;
        seams.run = RecordedRunSeams(Directory(), pauses, duringPause);
        seams.openAddress = [this](HWND, const wchar_t* address) { opened.push_back(address); };
        form = std::make_unique<TForm1>(std::move(seams));
    }
    // The closed window's WM_QUIT goes too, or the next fixture's first
    // pump would stop at it.
    ~FormFixture() {
        form.reset();
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message != WM_QUIT) {
                DispatchMessageW(&message);
            }
        }
        ErrorDisplay::SetHook({});
    }
    FormFixture(const FormFixture&) = delete;
    FormFixture& operator=(const FormFixture&) = delete;

    std::filesystem::path Directory() const { return m_directory.Path(); }
    HWND Window() const { return form->Handle(); }
    HWND Control(int id) const { return FindControl(Window(), id); }
    bool Closed() const { return !IsWindow(Window()); }

    // Shows the window and makes it the active one, as at start-up.
    void Show() {
        form->Show();
        SetForegroundWindow(Window());
        SetActiveWindow(Window());
        Pump();
    }

    // What the message loop would do with everything waiting.
    void Pump() { TApplication::ProcessMessages(form != nullptr ? Window() : nullptr); }

    // A key as the keyboard gives it to the focused control, with the
    // modifiers held down meanwhile.
    void Key(WPARAM key, std::initializer_list<int> held = {}) {
        BYTE state[256] = {};
        GetKeyboardState(state);
        for (int modifier : held) {
            state[modifier] = 0x80;
        }
        SetKeyboardState(state);
        const bool alt = std::find(held.begin(), held.end(), VK_MENU) != held.end();
        const LPARAM flags = 1 | (alt ? LPARAM{1} << 29 : 0);
        HWND target = GetFocus() != nullptr ? GetFocus() : Window();
        PostMessageW(target, alt ? WM_SYSKEYDOWN : WM_KEYDOWN, key, flags);
        Pump();
        PostMessageW(target, alt ? WM_SYSKEYUP : WM_KEYUP, key,
                     flags | (LPARAM{1} << 30) | (LPARAM{1} << 31));
        Pump();
        for (int modifier : held) {
            state[modifier] = 0;
        }
        SetKeyboardState(state);
    }

    // Typed text: one WM_CHAR a character, to the focused control.
    void Type(std::wstring_view text) {
        for (wchar_t c : text) {
            PostMessageW(GetFocus(), WM_CHAR, c, 1);
        }
        Pump();
    }

    // A left click in the middle of `control` (or at `x`, `y` in it).
    void Click(HWND control, int x = -1, int y = -1) {
        RECT inside;
        GetClientRect(control, &inside);
        const LPARAM at = MAKELPARAM(x >= 0 ? x : inside.right / 2, y >= 0 ? y : inside.bottom / 2);
        PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(control, WM_LBUTTONUP, 0, at);
        Pump();
    }

    std::vector<std::wstring> captions;
    std::vector<std::wstring> errors;
    std::vector<bool> visibleWhenShown;
    std::vector<std::chrono::milliseconds> pauses;
    std::vector<std::wstring> opened;
    // Runs inside each pause, where the real program would sleep.
    std::function<void()> duringPause;
    std::unique_ptr<TForm1> form;

  private:
    ScratchFolder m_directory;
};

} // namespace httpsms::win32
