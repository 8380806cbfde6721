// Each broken module gives its own one-line error naming the file; the sound one loads.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "core/module_error.h"
#include "core/panel.h"

namespace {

using namespace panelsim;

#if defined(_WIN32)
const std::string Extension = ".gau";
#else
const std::string Extension = ".so";
#endif

std::string fixture(const std::string& name) {
  return std::string(BROKEN_DIR) + "/" + (name == "not_a_module" ? name + ".gau" : "broken_" + name + Extension);
}

struct Refusal {
  std::string what, file, routine;
};

// The error the host gives for a fixture: loading and checking, then two updates.
Refusal refusal_of(const std::string& name) {
  try {
    Trace trace;
    Panel panel(trace);
    panel.add_gauge("g", fixture(name));
    panel.start();
    panel.tick();
    panel.tick();
    panel.stop();
  } catch (const ModuleError& e) {
    return {e.what(), e.file(), e.routine()};
  }
  return {};
}

std::string error_of(const std::string& name) { return refusal_of(name).what; }

struct Case {
  const char* fixture;
  const char* fault;              // the part of the message after "FILE: "
  const char* routine = nullptr;  // the routine the error names apart ("" none; not given: not looked at)
};

const Case cases[] = {
    {"not_a_module", "not a loadable module", ""},
    {"no_linkage", "exports no Linkage record"},
    {"bad_linkage_id", "Linkage id is 0x12, expected 0x13"},
    {"bad_import_id", "ImportTable id is 0xE, expected 0xF"},
    {"no_gauge", "Linkage lists no gauge"},
    {"unended_gauge_list", "gauge list is not ended by a null pointer"},
    // Every header of a module of several gauges is checked, and named by its place in the list.
    {"second_bad_version", "gauge header 2: gauge header version is 0x261, expected 0x262"},
    {"second_same_name", "gauge header 2: gauge name broken is another header's too: one header per gauge name"},
    {"second_name_in_case",
     "gauge header 2: gauge name Broken is another header's (broken) but for case, and gauges "
     "are named in any case: one header per gauge name, whatever its case"},
    {"header_outside", "gauge header is not a record in the module"},
    {"bad_version", "gauge header version is 0x261, expected 0x262"},
    {"null_root", "the gauge has no root element"},
    {"root_not_image", "the root element is a needle, not a static image"},
    {"unknown_kind", "element #1: unknown element kind 3"},
    {"children_cycle", "children cycle: element #1 child 0 leads back to element #0"},
    {"two_parents", "is element #1 again: an element has one parent"},
    {"scale_count", "element #1 (needle): scale_count 100000 is absurd (expected 1 to 256)"},
    {"image_count", "element #2 (icon): image_count 1000000 is absurd (expected 1 to 64)"},
    {"max_chars", "element #3 (string): max_chars 1000000 is absurd (expected 0 to 1024)"},
    {"routine_outside", "element #1 (needle): value_routine is not code in the module", ""},
    {"missing_bitmap", "element #1 (needle) names bitmap 4242, which the module lacks", ""},
    {"text_overflow", "element #3 (string): text routine wrote more than max_chars 4 characters"},
    {"bad_variable", "LookupVariable was given a variable record outside the module's writable data"},
    {"fault_access", "the element #1 value routine faulted: access violation at 0x", "element #1 value"},
    // After its value routines have run: the fault is the update routine's own.
    {"fault_in_update", "the update routine faulted: access violation at 0x", "update"},
    {"fault_illegal", "the update routine faulted: illegal instruction at 0x", "update"},
    {"fault_privileged", "the install routine faulted: privileged instruction at 0x", "install"},
    {"fault_stack", "the initialize routine faulted: stack overflow at 0x", "initialize"},
    {"fault_divide", "the element #3 text routine faulted: divide by zero at 0x", "element #3 text"},
    {"unended_failures",
     "element #2 (icon): failure list entry 2 is not a failure record (third word 0xFFFFFFFF, not 0): the list's end "
     "record is missing"},
    {"end_failure_word",
     "element #2 (icon): failure list entry 2 is not a failure record (failure 0xFFFFFFFF, reaction 0x0): the list's "
     "end record is all zero"},
    {"end_reaction_word",
     "element #2 (icon): failure list entry 2 is not a failure record (failure 0x0, reaction 0xFFFFFFFF): the list's "
     "end record is all zero"},
    {"unended_mouse_list", "InstallMouseRects: mouse list entry 3 has unknown kind 7: the list's end entry is missing"},
    {"misaligned_scale", "element #1 (needle): scale table at 0x"},
    {"child_in_resources", "element #0 child 1 is not a record in the module's data"},
    {"bad_bitmap",
     "element #0 (static image) names bitmap 100, which cannot be drawn: size 1 x -2147483648 out of range"},
};

class BrokenModule : public testing::TestWithParam<Case> {};

TEST_P(BrokenModule, GivesItsOwnError) {
  const Case& c = GetParam();
  const Refusal refusal = refusal_of(c.fixture);
  const std::string& error = refusal.what;
  EXPECT_EQ(error.rfind(fixture(c.fixture) + ": ", 0), 0u) << error;
  EXPECT_NE(error.find(c.fault), std::string::npos) << "expected \"" << c.fault << "\" in: " << error;
  EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  EXPECT_EQ(refusal.file, fixture(c.fixture));
  if (c.routine != nullptr) {
    EXPECT_EQ(refusal.routine, c.routine) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokenModule, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.fixture); });

TEST(SoundModule, LoadsAndRuns) { EXPECT_EQ(error_of("none"), ""); }

// The messages as the checker and the host give them, without their file names: no two faults
// read alike. The processor faults are left to their own cases: a 32-bit process survives one
// stack overflow, not a second.
TEST(BrokenModules, NoTwoFaultsGiveTheSameMessage) {
  std::map<std::string, std::string> fixture_of;  // message -> the fixture that gave it
  for (const Case& c : cases) {
    if (std::string(c.fixture).rfind("fault_", 0) == 0) continue;
    std::string error = error_of(c.fixture);
    error.erase(0, fixture(c.fixture).size());
    const auto [first, added] = fixture_of.emplace(error, c.fixture);
    EXPECT_TRUE(added) << c.fixture << " and " << first->second << " both give \"" << error << "\"";
  }
}

// A module file cut short (a build still writing it, a copy taken half way) is one line naming
// the file, never a signal from the loader's mapping past the file's end.
TEST(CutShortModule, IsRefusedBeforeTheLoaderMapsIt) {
  std::ifstream in(fixture("none"), std::ios::binary);
  const std::string whole{std::istreambuf_iterator<char>(in), {}};
  ASSERT_GT(whole.size(), 20000u);
  const std::filesystem::path dir = std::filesystem::path(BROKEN_DIR) / "cut_short";
  std::filesystem::create_directories(dir);
  for (const std::size_t length : {std::size_t{40}, std::size_t{700}, std::size_t{20000}, whole.size() - 1}) {
    const std::string file = (dir / ("cut_" + std::to_string(length) + Extension)).string();
    std::ofstream(file, std::ios::binary).write(whole.data(), static_cast<std::streamsize>(length));
    try {
      Trace trace;
      Panel panel(trace);
      panel.add_gauge("g", file);
      ADD_FAILURE() << length << " bytes loaded";
    } catch (const ModuleError& e) {
      const std::string error = e.what();
      EXPECT_EQ(error.rfind(file + ": ", 0), 0u) << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << error;
#if !defined(_WIN32)
      EXPECT_NE(error.find(": cut short: its headers need "), std::string::npos) << error;
#endif
    }
  }
}

}  // namespace
