#pragma once
// A password file's first line, taken a byte at a time so that nothing
// after it is read: up to CR or LF, in the width the file's byte order mark
// gives (a UTF-16 line ends at the unit CR or LF, not at a byte of another
// character). The mark stays at the front of the line, for the decoding.

#include "cli/ByteOrderMark.h"

#include <string>

namespace httpsms::cli {

class FirstLine {
  public:
    // False once the line has ended: the byte that ended it is not kept.
    bool Take(char byte);

    // The mark and the line without its break.
    std::string& Bytes() { return m_bytes; }
    // The line's whole characters, the mark aside, are more than `limit`
    // bytes.
    bool Longer(std::size_t limit) const;

  private:
    std::string m_bytes;
    Mark m_mark = Mark::Incomplete;
};

} // namespace httpsms::cli
