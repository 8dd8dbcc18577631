/*
 * Looks at the last UTF-16 unit only: "Done" gains a stop, "Done!" stays.
 */
#include "frontend/FullStop.h"

namespace httpsms {

std::u16string WithFullStop(std::u16string_view message) {
    std::u16string shown(message);
    if (!shown.empty() && shown.back() > u'.') {
        shown += u'.';
    }
    return shown;
}

} // namespace httpsms
