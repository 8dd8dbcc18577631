/*
 * Finds header fields by walking them in the order they arrived and tells interim replies from
 * final ones.
 */
#include "sending/http/ReplyHead.h"

#include "sending/AsciiCase.h"

namespace httpsms {
Text ReplyHead::Value(std::string_view name) const {
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringAsciiCase(field.name, name)) {
            return field.value;
        }
    }
    // A field with an empty value gives the same result; Has tells the two apart.
    return {};
}

std::vector<Text> ReplyHead::Values(std::string_view name) const {
    std::vector<Text> values;
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringAsciiCase(field.name, name)) {
            values.push_back(field.value);
        }
    }
    return values;
}

bool ReplyHead::Has(std::string_view name) const {
    for (const HeaderField& field : fields) {
        if (EqualsIgnoringAsciiCase(field.name, name)) {
            return true;
        }
    }
    return false;
}

// A reply without a status code counts as final.
bool ReplyHead::IsInterim() const {
    return statusCode && *statusCode >= 100 && *statusCode <= 199 && *statusCode != 101;
}

} // namespace httpsms
