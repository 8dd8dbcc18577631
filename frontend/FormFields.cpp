#include "frontend/FormFields.h"

#include "frontend/FieldEncoding.h"
#include "frontend/FormDesign.h"
#include "frontend/SpinEditValue.h"
#include "sending/Secrets.h"

namespace httpsms {

const FormFieldRow& RowOf(FormField field) {
    return kFormFields[static_cast<std::size_t>(field)];
}

// A secret's UTF-16 form is wiped however the conversion ends; the code
// page 950 bytes are the send run's to hold.
Text FormFields::Read(FormField field) {
    const FormFieldRow& row = RowOf(field);
    const bool secret = design::ControlNamed(row.control).kind == design::Kind::PasswordEdit;
    std::u16string typed = FieldText(field);
    struct Wipe {
        std::u16string& text;
        bool secret;
        ~Wipe() {
            if (secret) {
                WipeBytes(text.data(), text.capacity() * sizeof(char16_t));
            }
        }
    } wipe{typed, secret};
    return EncodeField(typed, row.name, secret);
}

Text FormFields::UserName() {
    return Read(FormField::UserName);
}

Text FormFields::Password() {
    return Read(FormField::Password);
}

Text FormFields::RecipientsText() {
    return Read(FormField::Recipients);
}

Text FormFields::RecipientLine(std::size_t index) {
    if (index >= RecipientLineCount()) {
        return {};
    }
    return EncodeField(RecipientLineText(index), RowOf(FormField::Recipients).name, false);
}

Text FormFields::MessageText() {
    return Read(FormField::Message);
}

Text FormFields::ProxyHost() {
    return Read(FormField::ProxyHost);
}

int FormFields::ProxyPort() {
    return SpinEditValue(FieldText(FormField::ProxyPort));
}

Text FormFields::ProxyUserName() {
    return Read(FormField::ProxyUserName);
}

Text FormFields::ProxyPassword() {
    return Read(FormField::ProxyPassword);
}

} // namespace httpsms
