#include "frontend/FormDesign.h"

#include <stdexcept>
#include <string>

namespace httpsms::design {

const Control& ControlNamed(std::string_view name) {
    for (const Control& control : kForm) {
        if (control.name == name) {
            return control;
        }
    }
    throw std::out_of_range("no control " + std::string(name));
}

bool TakesFocus(Kind kind) {
    switch (kind) {
    case Kind::Button:
    case Kind::Memo:
    case Kind::ScrollingMemo:
    case Kind::Edit:
    case Kind::PasswordEdit:
    case Kind::SpinEdit:
        return true;
    case Kind::Form:
    case Kind::Panel:
    case Kind::StatusBar:
    case Kind::Label:
    case Kind::Link:
    case Kind::GroupBox:
        break;
    }
    return false;
}

} // namespace httpsms::design
