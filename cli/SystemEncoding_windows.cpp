#include "cli/SystemEncoding.h"

#include <windows.h>

namespace httpsms::cli {

// The ANSI code page: 950 on a Traditional Chinese Windows, so files saved
// by Notepad as "ANSI" are taken as they are.
std::string SystemCodeset() {
    const UINT codePage = GetACP();
    return codePage == CP_UTF8 ? "utf-8" : "cp" + std::to_string(codePage);
}

std::string ArgumentCodesetBesideUtf16Files() {
    return "utf-8";
}

} // namespace httpsms::cli
