// Base64 text for web pages: the standard alphabet and padding, and one line however long.
#include "draw/base64.h"

#include <gtest/gtest.h>

#include <string>

namespace panelsim {
namespace {

TEST(Base64, EncodesTheStandardVectors) {
  using namespace std::string_literals;
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\0\xFF\xFE"s, "AP/+"},
  };
  for (const auto& c : cases) EXPECT_EQ(base64(c.bytes), c.text) << "'" << c.bytes << "'";
}

// The encoder underneath wraps at 72 characters; a data URI or an event line wants none.
TEST(Base64, LongInputIsOneLine) {
  std::string bytes, text;
  for (int i = 0; i < 100; ++i) {
    bytes += "foo";
    text += "Zm9v";
  }
  EXPECT_EQ(base64(bytes), text);
}

}  // namespace
}  // namespace panelsim
