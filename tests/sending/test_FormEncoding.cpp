#include "sending/http/FormEncoding.h"

#include <gtest/gtest.h>

namespace httpsms {
namespace {

struct EncodingCase {
    const char* name;
    std::string bytes;
    Text encoded;
};

void PrintTo(const EncodingCase& c, std::ostream* out) {
    *out << c.name;
}

class EncodeFormValueTest : public testing::TestWithParam<EncodingCase> {};

TEST_P(EncodeFormValueTest, EncodesByteByByte) {
    EXPECT_EQ(EncodeFormValue(GetParam().bytes), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, EncodeFormValueTest,
    testing::Values(
        EncodingCase{"Empty", "", ""},
        // 中文 OK, CR LF, 1+1=2 & 50%
        EncodingCase{"MixedMessage", "\xa4\xa4\xa4\xe5 OK\r\n1+1=2 & 50%",
                     "%A4%A4%A4%E5+OK%0D%0A1%2B1%3D2+%26+50%25"},
        // 你好: both trail bytes are ASCII letters and stay letters
        EncodingCase{"TrailBytesThatAreLetters", "\xa7\x41\xa6\x6e", "%A7A%A6n"},
        EncodingCase{"KeptAsIs", "09AZaz", "09AZaz"},
        EncodingCase{"PunctuationIsEscaped", "-._~*!'()/", "%2D%2E%5F%7E%2A%21%27%28%29%2F"},
        EncodingCase{"NeighboursOfKeptRanges", "/:@[`{", "%2F%3A%40%5B%60%7B"},
        EncodingCase{"BlankAndControlBytes", std::string(" \0\x1f\x7f", 4), "+%00%1F%7F"},
        EncodingCase{"HighBytes", "\x80\xff\xab", "%80%FF%AB"}),
    [](const auto& testCase) { return testCase.param.name; });

TEST(EncodeFormValueTest, EveryByteValueGivesUpperCaseHexOrItself) {
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const Text encoded = EncodeFormValue(std::string_view(&byte, 1));
        const bool keptAsIs = (value >= '0' && value <= '9') || (value >= 'A' && value <= 'Z') ||
                              (value >= 'a' && value <= 'z');
        if (keptAsIs) {
            EXPECT_EQ(encoded, Text(1, byte)) << value;
        } else if (value == ' ') {
            EXPECT_EQ(encoded, "+");
        } else {
            char expected[4];
            std::snprintf(expected, sizeof expected, "%%%02X", value);
            EXPECT_EQ(encoded, expected) << value;
        }
    }
}

TEST(BuildRequestBodyTest, JoinsTheFourFieldsInOrder) {
    // 中文 OK, CR LF, 1+1=2 & 50%
    EXPECT_EQ(
        BuildRequestBody("benchuser", "benchpass", "0912345678",
                         "\xa4\xa4\xa4\xe5 OK\r\n1+1=2 & 50%"),
        "CID=benchuser&CPW=benchpass&N=0912345678&M=%A4%A4%A4%E5+OK%0D%0A1%2B1%3D2+%26+50%25");
}

TEST(BuildRequestBodyTest, EncodesEveryFieldSoNoneAddsASeparator) {
    const Text body(BuildRequestBody("a=b", "p&w+d%", " +886912345678 ", "x").View());
    // Fake password; compared without printing.
    EXPECT_TRUE(body == "CID=a%3Db&CPW=p%26w%2Bd%25&N=+%2B886912345678+&M=x");
    EXPECT_EQ(std::count(body.begin(), body.end(), '&'), 3);
    EXPECT_EQ(std::count(body.begin(), body.end(), '='), 4);
}

TEST(BuildRequestBodyTest, EmptyFieldsKeepTheirKeys) {
    EXPECT_EQ(BuildRequestBody("", "", "", ""), "CID=&CPW=&N=&M=");
}

} // namespace
} // namespace httpsms
