/*
 * Checks base64Encode on known encodings, with one or two padding characters and bytes above 0x7F
 * or NUL. The wrapped form puts the separator after every line, the last one too, while empty
 * input stays empty.
 */
#include "foundation/Base64.h"

#include <gtest/gtest.h>

namespace {

TEST(Base64Test, RFC4648VectorsAndLineBreaks)
{
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [in, out] : vectors)
        EXPECT_EQ(base64Encode(in), out) << in;
    EXPECT_EQ(base64Encode(std::string("\xff\xfe\x00", 3)), "//4A");

    EXPECT_EQ(base64Encode("foobar", 4, "\n"), "Zm9v\nYmFy\n");
    EXPECT_EQ(base64Encode("foobarx", 8, "\r\n"), "Zm9vYmFy\r\neA==\r\n");
    EXPECT_EQ(base64Encode("foobar", 6, "|"), "Zm9v|YmFy|");  // rounded down to whole groups
    EXPECT_EQ(base64Encode("", 4, "\n"), "");
}

} // namespace
