#include "cli/SystemEncoding.h"

#include <langinfo.h>
#include <string_view>

namespace httpsms::cli {

// The C locale's ASCII is read as UTF-8, its superset: cron and other bare
// environments run in it, and refusing every non-ASCII byte there would make
// the same message file work from a shell and fail from a job.
std::string SystemCodeset() {
    const char* codeset = nl_langinfo(CODESET);
    if (codeset == nullptr || *codeset == '\0' || std::string_view(codeset) == "ANSI_X3.4-1968") {
        return "UTF-8";
    }
    return codeset;
}

std::string ArgumentCodesetBesideUtf16Files() {
    return SystemCodeset();
}

} // namespace httpsms::cli
