#include "sending/http/ReplyHead.h"

namespace httpsms {
namespace {

unsigned char LowerAscii(char byte) {
    const auto value = static_cast<unsigned char>(byte);
    return value >= 'A' && value <= 'Z' ? static_cast<unsigned char>(value + 32) : value;
}

} // namespace

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

Text ReplyHead::Value(std::string_view name) const {
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringCase(field.name, name)) {
            return field.value;
        }
    }
    return {};
}

std::vector<Text> ReplyHead::Values(std::string_view name) const {
    std::vector<Text> values;
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringCase(field.name, name)) {
            values.push_back(field.value);
        }
    }
    return values;
}

bool ReplyHead::Has(std::string_view name) const {
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringCase(field.name, name)) {
            return true;
        }
    }
    return false;
}

bool ReplyHead::IsInterim() const {
    return statusCode && *statusCode >= 100 && *statusCode <= 199 && *statusCode != 101;
}

} // namespace httpsms
