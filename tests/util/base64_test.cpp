/*
 * Checks base64 both ways on known pairs, and that malformed text decodes to nullopt.
 */
#include "util/base64.h"

#include <gtest/gtest.h>

using namespace qorvel::util;

TEST(Base64, KnownVectorsAndRejects) {
  // The explicit length 3 keeps the leading NUL byte, which would otherwise end the string.
  const std::pair<std::string, std::string> cases[] = {
      {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"}, {std::string("\0\xff\xfe", 3), "AP/+"}};
  for (const auto& [plain, coded] : cases) {
    EXPECT_EQ(base64_encode(plain), coded);
    EXPECT_EQ(base64_decode(coded), plain);
  }
  for (const char* bad : {"Zg=", "Z===", "Zg=a", "Zm9v\n", "Zm=v", "Zm9*"}) EXPECT_EQ(base64_decode(bad), std::nullopt) << bad;
}
