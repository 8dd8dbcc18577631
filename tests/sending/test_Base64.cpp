/*
 * Checks EncodeBase64 against a table of known pairs, with inputs that need two, one or no padding
 * characters.
 */
#include "sending/http/Base64.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

TEST(EncodeBase64Test, KnownVectors) {
    // The row of NULs passes its length, as a string made from the bare literal would be empty.
    const std::pair<std::string, Text> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"Aladdin:open sesame", "QWxhZGRpbjpvcGVuIHNlc2FtZQ=="},
        // Every sextet value 62 and 63, and bytes above 0x7F.
        {"\xfb\xff\xbf", "+/+/"},
        {std::string("\0\0\0", 3), "AAAA"},
        {"\xff", "/w=="},
        {"\xa4\xa4\xa4\xe5", "pKSk5Q=="},
    };
    for (const auto& [bytes, encoded] : cases) {
        EXPECT_EQ(EncodeBase64(bytes), encoded) << encoded;
    }
}

} // namespace
} // namespace httpsms
