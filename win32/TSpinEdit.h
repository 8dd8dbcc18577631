#pragma once
// The proxy port field: a single-line EDIT with up and down arrows
// (msctls_updown32) at its right end, inside it. It has no limits and never
// rewrites or rejects its text: any text can be pasted in and stays, and the
// value is whatever the text stands for (0 when it is no number). Typing,
// by keys or by an input method, takes only digits, signs and the decimal
// separator; anything else beeps and changes nothing.

#include <functional>
#include <string_view>
#include <windows.h>

namespace httpsms::win32 {

class TSpinEdit {
  public:
    TSpinEdit() = default;
    TSpinEdit(const TSpinEdit&) = delete;
    TSpinEdit& operator=(const TSpinEdit&) = delete;

    // Makes the edit, a child of `parent` with the id `id`, and its arrows
    // with the id `arrowsId`, a child of the edit.
    HWND Create(HWND parent, int id, int arrowsId);
    HWND Handle() const { return m_edit; }
    HWND Arrows() const { return m_arrows; }

    // The text read by the spin edit value rule; never clamped.
    int Value() const;
    void SetValue(int value);
    // Adds `step` to the current value and writes it back as a plain
    // decimal number, wrapping around at the ends of the 32-bit range.
    void Step(int step);

    // Called after each refusal, once the field has beeped.
    void SetRefusedHook(std::function<void()> hook) { m_refused = std::move(hook); }

  private:
    static LRESULT CALLBACK EditProc(HWND edit, UINT message, WPARAM wParam, LPARAM lParam,
                                     UINT_PTR id, DWORD_PTR self);
    LRESULT Handle(UINT message, WPARAM wParam, LPARAM lParam);
    bool MayBeTyped(std::u16string_view text) const;
    LRESULT TakeCharacter(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT TakeComposition(WPARAM wParam, LPARAM lParam);
    void Refuse();
    void PlaceArrows();

    HWND m_edit = nullptr;
    HWND m_arrows = nullptr;
    std::function<void()> m_refused;
};

} // namespace httpsms::win32
