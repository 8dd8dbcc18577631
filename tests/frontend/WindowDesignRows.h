#pragma once
// What both windows must show as they open: the rows of the form's table
// (frontend/FormDesign.h) that the Qt window's tests and the Win32 window's
// tests each check their own controls against, by what a row promises.

#include "frontend/FormDesign.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <string_view>

namespace httpsms::design {

template <bool (*Keep)(const Control&)> constexpr auto RowsWhere() {
    constexpr auto count =
        static_cast<std::size_t>(std::count_if(std::begin(kForm), std::end(kForm), Keep));
    std::array<Control, count> rows{};
    std::size_t at = 0;
    for (const Control& control : kForm) {
        if (Keep(control)) {
            rows[at++] = control;
        }
    }
    return rows;
}

constexpr bool StandsAtItsPlaceAndSize(const Control& control) {
    return control.kind != Kind::Form && control.kind != Kind::Label && control.kind != Kind::Link;
}

// Labels stand at their place, 13 pixels high and as wide as their text.
constexpr bool IsShownLabel(const Control& control) {
    return control.kind == Kind::Label && !control.hidden;
}

// The text of each control with one as it opens (the buttons' with their
// access-key "&"); the link's is checked with the link.
constexpr bool HasItsOwnText(const Control& control) {
    return control.kind != Kind::Panel && control.kind != Kind::Label && control.kind != Kind::Link;
}

inline constexpr auto kControls = RowsWhere<StandsAtItsPlaceAndSize>();
inline constexpr auto kLabels = RowsWhere<IsShownLabel>();
inline constexpr auto kTexts = RowsWhere<HasItsOwnText>();

// The focus order from BitBtn1 round to it again.
inline constexpr std::string_view kTabOrder[] = {
    "BitBtn1", "BitBtn2",   "SendToNo",  "SendMsg",   "SMSUser",
    "SMSPwd",  "ProxyHost", "ProxyPort", "ProxyUser", "ProxyPwd",
};

} // namespace httpsms::design
