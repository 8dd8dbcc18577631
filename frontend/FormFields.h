#pragma once
// The send run's view of a window's eight fields, and the code page boundary
// on the way in: every read takes the control's UTF-16 text as it is at that
// moment and converts it to code page 950 afresh. A character code page 950
// cannot represent fails the read, so nothing that would reach the gateway
// altered is ever sent. A window says only how to get a control's text.

#include "sending/FieldSource.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace httpsms {

enum class FormField {
    UserName,
    Password,
    Recipients,
    Message,
    ProxyHost,
    ProxyPort,
    ProxyUserName,
    ProxyPassword,
};

struct FormFieldRow {
    FormField field;
    // The control's design name; a password edit there is a secret field,
    // whose characters are never shown and whose UTF-16 text is wiped once
    // it is converted.
    std::string_view control;
    // How a failed read names the field; the port is read as a number and
    // never converted.
    std::u16string_view name;
};

inline constexpr FormFieldRow kFormFields[] = {
    {FormField::UserName, "SMSUser", u"Korvane使用者名稱"},
    {FormField::Password, "SMSPwd", u"Korvane使用者密碼"},
    {FormField::Recipients, "SendToNo", u"發送到手機號碼"},
    {FormField::Message, "SendMsg", u"發送簡訊"},
    {FormField::ProxyHost, "ProxyHost", u"Proxy 主機"},
    {FormField::ProxyPort, "ProxyPort", u""},
    {FormField::ProxyUserName, "ProxyUser", u"Proxy UserName"},
    {FormField::ProxyPassword, "ProxyPwd", u"Proxy Password"},
};

const FormFieldRow& RowOf(FormField field);

class FormFields : public FieldSource {
  public:
    Text UserName() override;
    Text Password() override;
    Text RecipientsText() override;
    Text RecipientLine(std::size_t index) override;
    Text MessageText() override;
    Text ProxyHost() override;
    int ProxyPort() override;
    Text ProxyUserName() override;
    Text ProxyPassword() override;

  protected:
    FormFields() = default;
    ~FormFields() override = default;
    FormFields(const FormFields&) = delete;
    FormFields& operator=(const FormFields&) = delete;

    // The control's whole text, its line breaks as CR LF.
    virtual std::u16string FieldText(FormField field) = 0;
    // The recipient line `index`, below RecipientLineCount(), unconverted.
    virtual std::u16string RecipientLineText(std::size_t index) = 0;

  private:
    Text Read(FormField field);
};

} // namespace httpsms
