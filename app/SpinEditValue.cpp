/*
 * Passes the text, uncopied, as a UTF-16 view to the frontend's parser.
 */
#include "app/SpinEditValue.h"

#include "frontend/SpinEditValue.h"

namespace httpsms {

int SpinEditValue(QStringView text) {
    return SpinEditValue(std::u16string_view(text.utf16(), static_cast<std::size_t>(text.size())));
}

} // namespace httpsms
