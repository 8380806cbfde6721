// Texts a hostile or careless writer puts where a reader quotes them back, and what every
// message about them must be: one line of printable ASCII, of bounded length, however long or
// strange the text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panelsim::testing {

struct HostileText {
  const char* what;
  std::string text;
  const char* shown;  // how a message shows a part of it
};

inline std::vector<HostileText> hostile_texts() {
  return {
      {"a 16 MB line", std::string(16u << 20, 'x'), "xxxxxxxxxx..."},
      {"escape bytes", "\x1B[2J\x1B[31mred", "\\x1B[2J\\x1B[31mred"},
      {"a NUL byte", std::string("nul\0byte", 8), "nul\\x00byte"},
      {"a carriage return", "over\rwritten", "over\\x0Dwritten"},
  };
}

// Far more than any message needs, far less than the texts above.
inline constexpr std::size_t MessageBound = 1024;

inline ::testing::AssertionResult clean_message(const std::string& message) {
  if (message.size() > MessageBound)
    return ::testing::AssertionFailure() << message.size() << " bytes: " << message.substr(0, 200);
  for (const char c : message) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b >= 0x7F) return ::testing::AssertionFailure() << "byte " << int(b) << " in: " << message;
  }
  return ::testing::AssertionSuccess();
}

}  // namespace panelsim::testing
