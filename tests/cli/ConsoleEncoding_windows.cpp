#include "tests/cli/ConsoleEncoding.h"

#include <stdexcept>
#include <windows.h>

namespace httpsms::cli {

// The ANSI code page is the system's, fixed as the process starts: it can
// only be checked here.
ConsoleEncodingForTest::ConsoleEncodingForTest() {
    if (GetACP() != 950) {
        throw std::runtime_error("the ANSI code page is " + std::to_string(GetACP()) +
                                 ", not 950: run with LC_ALL=zh_TW.UTF-8");
    }
}

ConsoleEncodingForTest::~ConsoleEncodingForTest() = default;

std::string TwoWideCharacters() {
    return "\xB4\xFA\xB8\xD5";
}

} // namespace httpsms::cli
