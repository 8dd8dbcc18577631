/*
 * Switches the whole process to the C.UTF-8 locale while the guard lives, then returns to the
 * locale saved by name.
 */
#include "tests/cli/ConsoleEncoding.h"

#include <clocale>

namespace httpsms::cli {

ConsoleEncodingForTest::ConsoleEncodingForTest() : m_saved(std::setlocale(LC_ALL, nullptr)) {
    std::setlocale(LC_ALL, "C.UTF-8");
}

ConsoleEncodingForTest::~ConsoleEncodingForTest() {
    std::setlocale(LC_ALL, m_saved.c_str());
}

std::string TwoWideCharacters() {
    return "\xE6\xB8\xAC\xE8\xA9\xA6";
}

} // namespace httpsms::cli
