// The host's vocabulary against the numbers of its interface, and the table's own soundness:
// one entry per token, one token per name, names fit for a command line.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "host_vocabulary.h"

namespace {

using namespace gauge;

// Each expected row is looked up by token and by name, and both must reach the same table entry.
TEST(HostVocabulary, TokensMeanWhatTheInterfaceSays) {
  const struct {
    std::uint32_t token;
    const char* name;
    ValueKind kind;
    bool frequency_code;
    double per_unit;
  } expected[] = {
      {24, "nav1_active", ValueKind::Whole, true, 1},   {27, "nav2_active", ValueKind::Whole, true, 1},
      {61, "airspeed", ValueKind::Real, false, 1},      {63, "max_airspeed", ValueKind::Real, false, 128},
      {64, "mach", ValueKind::Real, false, 20480},      {65, "vertical_speed", ValueKind::Real, false, 1},
      {74, "altitude", ValueKind::Real, false, 1},      {114, "yaw_damper", ValueKind::Real, false, 1},
      {330, "speed_select", ValueKind::Real, false, 1}, {354, "marker", ValueKind::Whole, false, 1},
  };
  // Equal sizes, together with the lookups below and the unique tokens checked in the next test,
  // mean the table holds no other variable; a new entry needs a row here.
  EXPECT_EQ(std::size(HostVariables), std::size(expected));
  for (const auto& e : expected) {
    SCOPED_TRACE(e.token);
    const HostVariable* v = find_host_variable(e.token);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->name, e.name);
    EXPECT_EQ(v->kind, e.kind);
    EXPECT_EQ(v->frequency_code, e.frequency_code);
    EXPECT_EQ(v->per_unit, e.per_unit);
    EXPECT_EQ(is_integer_token(e.token), e.kind == ValueKind::Whole);
    EXPECT_EQ(find_host_variable(std::string_view(e.name)), v);
  }
  // 62 lies between the known tokens 61 and 63, so a search that settles for a neighbour would
  // fail.
  EXPECT_EQ(find_host_variable(62u), nullptr);
  EXPECT_FALSE(is_integer_token(62));
  EXPECT_EQ(find_host_variable(std::string_view("Airspeed")), nullptr);  // names are lower case
}

TEST(HostVocabulary, OneEntryPerTokenAndPerNameAndNamesFitACommandLine) {
  std::set<std::uint32_t> tokens;
  std::set<std::string> names;
  for (const HostVariable& v : HostVariables) {
    // insert reports false in second when the value is already in the set, so a duplicate fails
    // here.
    EXPECT_TRUE(tokens.insert(v.token).second) << v.token;
    EXPECT_TRUE(names.insert(v.name).second) << v.name;
    for (const char* c = v.name; *c != '\0'; ++c) {
      // The cast matters because the character functions are undefined for negative char values.
      EXPECT_TRUE(std::islower(static_cast<unsigned char>(*c)) || std::isdigit(static_cast<unsigned char>(*c)) ||
                  *c == '_')
          << v.name;
    }
    EXPECT_NE(std::string(v.meaning), "");
  }
}

// Two events name a token they set: 0x100AC gives 24, nav1_active, and 0x100AD gives 27,
// nav2_active. The others must hold 0, which is no token in the vocabulary.
TEST(HostVocabulary, KeyEventsAndWhatTheSimulatorSetsOnThem) {
  const struct {
    std::uint32_t id;
    std::uint32_t sets_token;
  } expected[] = {{0x10000, 0}, {0x10215, 0}, {0x10216, 0}, {0x100AC, 24}, {0x100AD, 27}};
  EXPECT_EQ(std::size(KeyEvents), std::size(expected));
  for (const auto& e : expected) {
    const KeyEventName* k = find_key_event(e.id);
    ASSERT_NE(k, nullptr) << e.id;
    EXPECT_EQ(k->sets_token, e.sets_token) << e.id;
  }
  EXPECT_EQ(find_key_event(0x10001), nullptr);
}

}  // namespace
