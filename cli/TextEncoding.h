#pragma once
// The edges where arguments, the environment and files become code page 950,
// as the window's fields do, and where code page 950 texts become output:
// through a named encoding (the locale's codeset by default), or as they
// are when that encoding is code page 950 itself.

#include "sending/Text.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace httpsms::cli {

// Where a text came from, for the refusal that names it.
struct TextPlace {
    std::string name;       // "--user", "recipients.txt", "the password from HTTPSMS_PASSWORD"
    bool multiLine = false; // a position gives the line as well as the column
    bool secret = false;    // neither the character nor its position is ever named
};

// A character EncodeCodePage950 found no place for, as a refusal names it.
struct Unrepresentable {
    std::size_t index = 0; // where it first stands in the text
    std::string words;     // "U+1F600 cannot be represented in code page 950 (Big5)"
};

Unrepresentable FindUnrepresentable(std::u16string_view text, char32_t character);

class TextEncoding {
  public:
    enum class Utf16 { None, LittleEndian, BigEndian };

    enum class Origin {
        Named,         // by --encoding: always obeyed
        SystemDefault, // the system's, as no --encoding was given
    };

    // Throws UsageError for a name the converter does not know. "utf-16",
    // "utf-16le" and "utf-16be" name an encoding of files only (UTF-16
    // without a mark is little-endian, as Windows writes it); arguments and
    // variables are then read in the system's encoding.
    explicit TextEncoding(std::string name, Origin origin = Origin::Named);

    // The codeset of the process's LC_CTYPE ("UTF-8" normally, and for the
    // C locale too).
    static std::string LocaleCodeset();

    const std::string& Name() const { return m_name; }
    // True for "big5" and "cp950": the bytes are code page 950 already.
    bool TakesBytes() const { return m_takesBytes; }
    // The byte order of a file without a mark, for the UTF-16 names.
    Utf16 Utf16Order() const { return m_utf16; }

    // Throws UsageError naming the place, the line and column and the
    // character as U+XXXX when the bytes are not valid in this encoding or
    // hold a character code page 950 cannot represent. A leading byte order
    // mark is dropped.
    Text ToCodePage950(std::string_view bytes, const TextPlace& place) const;

    // Back into this encoding, for output and for files meant to be read
    // again with it. Bytes that are no code page 950 come out as U+FFFD,
    // characters this encoding lacks as "?".
    std::string FromCodePage950(std::string_view text) const;
    std::string FromUtf16(std::u16string_view text) const;

    // A file's bytes, a password file's first line among them. A byte order
    // mark at the start decides (UTF-8, UTF-16 LE or BE) whatever this
    // encoding is, and is dropped. Without one, this encoding; but when it
    // is code page 950 only by default, a file whose bytes are valid UTF-8
    // holding more than ASCII is refused (a UsageError naming --encoding
    // utf-8 and --encoding big5): taken as code page 950 it would send
    // every SMS garbled.
    Text FileToCodePage950(std::string_view bytes, const TextPlace& place) const;

    // A whole file's text in this encoding, to be read again with it: a
    // UTF-16 file gets its byte order mark.
    std::string FileFromCodePage950(std::string_view text) const;

  private:
    Text Utf16ToCodePage950(std::string_view bytes, bool bigEndian, const TextPlace& place) const;

    std::string m_name;
    bool m_takesBytes = false;
    Origin m_origin = Origin::Named;
    Utf16 m_utf16 = Utf16::None;
};

} // namespace httpsms::cli
