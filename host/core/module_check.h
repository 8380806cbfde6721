// Checks a loaded module's records before the host calls any of its routines: the two exports,
// every gauge header the Linkage lists and each header's whole element tree. Every pointer the host will follow must
// lie in the module, with the access the host needs; counts must be sane; the tree must be a tree.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/element_kinds.h"
#include "core/module_library.h"
#include "records.h"

namespace panelsim {

// Limits far beyond any real gauge, so that a corrupt count is refused rather than followed.
inline constexpr int MaxElements = 1024;
inline constexpr int MaxChildren = 256;
inline constexpr int MaxFailures = 64;
inline constexpr int MaxScalePoints = 256;
inline constexpr int MaxIconImages = 64;
inline constexpr int MaxTextChars = 1024;
inline constexpr int MaxMouseEntries = 256;
inline constexpr int MaxNameLength = 255;
inline constexpr int MaxGauges = 64;  // headers in one module's Linkage

struct ElementInfo {
  gauge::ElementHeader* element = nullptr;
  int parent = -1;  // index of the parent, -1 for the root
  int depth = 0;
  int failure_count = 0;  // entries of its failure list before the end record
};

// What the checks found: the header and every element in drawing (tree) order, root first.
struct GaugeLayout {
  gauge::GaugeHeader* header = nullptr;
  std::vector<ElementInfo> elements;
  int index_of(const gauge::ElementHeader* element) const;
};

// Every gauge the Linkage lists, in its order, each checked; throws ModuleError naming the file
// and the first fault found.
std::vector<GaugeLayout> check_module(const LoadedModule& module);

// Gauge names compare as the simulator compares the name after `!` in a panel.cfg line with a
// header's: ASCII letters without regard to case, every other byte as it is.
bool same_gauge_name(std::string_view a, std::string_view b);
// The name as same_gauge_name compares it (ASCII letters in lower case), for keys.
std::string fold_gauge_name(std::string_view name);

// The first gauge whose header has this name (same_gauge_name); the first of all when none has
// (the caller compares the header's name with the one it asked for).
const GaugeLayout& gauge_named(const std::vector<GaugeLayout>& layouts, const std::string& name);

// Checks done while the gauge runs, on records it hands to the host; the fault, or nothing.
// A mouse list lies in the module's data, aligned, each entry of a known kind, ended within
// MaxMouseEntries; `entries` gets the count before the end entry.
std::optional<std::string> check_mouse_list(const ModuleImage& image, const gauge::MouseRect* list,
                                            int* entries = nullptr);
std::optional<std::string> check_variable(const ModuleImage& image, const gauge::ModuleVariable* variable);

}  // namespace panelsim
