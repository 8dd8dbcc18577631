#pragma once
// The encoding the progress line counts columns in, made the process's for
// one test: UTF-8 on Linux, the ANSI code page on Windows (950 under Wine
// with LC_ALL=zh_TW.UTF-8, which the Windows tests run with).

#include <string>

namespace httpsms::cli {

class ConsoleEncodingForTest {
  public:
    ConsoleEncodingForTest();
    ~ConsoleEncodingForTest();
    ConsoleEncodingForTest(const ConsoleEncodingForTest&) = delete;
    ConsoleEncodingForTest& operator=(const ConsoleEncodingForTest&) = delete;

  private:
    std::string m_saved;
};

// "測試" in that encoding: two characters of two columns each, of the same
// length in bytes.
std::string TwoWideCharacters();

} // namespace httpsms::cli
