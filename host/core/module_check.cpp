/*
 * Checks the records a gauge module lays out in its own memory and builds a GaugeLayout for each
 * gauge. check_module goes from the Linkage and the ImportTable to the list of headers, then for
 * each header through its fields and down its element tree. An address is tested against the
 * module's image before anything is read through it, so the order of the tests matters. The first
 * fault ends the walk with a ModuleError, while the checks of a mouse list and of a variable
 * record return the fault as text for the caller to handle.
 */
#include "core/module_check.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <set>

#include "core/bitmap_header.h"
#include "core/element_kinds.h"
#include "core/module_error.h"
#include "core/trace.h"
#include "host_vocabulary.h"

namespace panelsim {
namespace {

using namespace gauge;

std::string format_address(const void* address) {
  // Room for "0x", the 16 digits of a 64-bit address and the closing zero, 19 characters in all.
  char text[32];
  std::snprintf(text, sizeof text, "0x%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(address)));
  return text;
}

// A copy of a record in the module, read byte by byte: the host's view of the module's
// memory is the sections, not the objects the module's compiler laid out in them, so a walk
// past a list's end reads the module's bytes without the sanitizers' object bounds.
template <typename T>
__attribute__((no_sanitize("address"))) T peek(const T* at) {
  T copy;
  auto* to = reinterpret_cast<unsigned char*>(&copy);
  // Volatile makes each byte a read of its own, so the compiler cannot turn the loop into a
  // memcpy, which the sanitizer would check.
  const auto* from = reinterpret_cast<const volatile unsigned char*>(at);
  for (std::size_t i = 0; i < sizeof(T); ++i) to[i] = from[i];
  return copy;
}

// Walks the element tree depth first, in drawing order, checking each record once.
class TreeCheck {
 public:
  // The layout comes in with its header set and no elements: check_element compares gauge fields
  // with that header, and visit numbers elements by the size of the list.
  TreeCheck(const LoadedModule& module, GaugeLayout& layout)
      : module_(module), image_(module.image()), layout_(layout) {}

  // `where` is the way the element was reached ("element #0 child 2"), used until it has a number
  // of its own. Only the common header is tested here, because the size of the whole record
  // depends on the kind, which cannot be read before.
  void visit(ElementHeader* element, int parent, int depth, const std::string& where) {
    if (!image_.holds(element, sizeof(ElementHeader), Access::Write)) {
      fail(where + " is not a record in the module's data");
    }
    aligned(element, alignof(ElementHeader), where);
    // Tested before seen_, which also holds every element on the path: the other way round, a
    // cycle would be reported as a second parent. With #0 holding #1 and #1 holding #0, the fault
    // is that element #1 child 0 leads back to element #0.
    if (on_path_.count(element) != 0) {
      fail("children cycle: " + where + " leads back to element #" + std::to_string(layout_.index_of(element)));
    }
    if (seen_.count(element) != 0) {
      fail(where + " is element #" + std::to_string(layout_.index_of(element)) + " again: an element has one parent");
    }
    // Bounds the depth of the recursion as well, since every level adds an element.
    if (static_cast<int>(layout_.elements.size()) >= MaxElements) {
      fail("more than " + std::to_string(MaxElements) + " elements");
    }
    const int index = static_cast<int>(layout_.elements.size());
    // Recorded before its children are visited, so a parent's index is lower than those of its
    // children, and before check_element, which writes the failure count into the last entry.
    layout_.elements.push_back({element, parent, depth});
    seen_.insert(element);
    const std::string name = "element #" + std::to_string(index);
    check_element(*element, name, parent < 0);

    if (element->children == nullptr) return;
    on_path_.insert(element);
    ElementHeader** children = element->children;
    for (int i = 0;; ++i) {
      // The null must be among the first MaxChildren slots, so an element has at most MaxChildren
      // - 1 children.
      if (i >= MaxChildren) fail(name + ": children list has no null end within " + std::to_string(MaxChildren));
      // The length is unknown until the null is met, so each slot is tested just before it is
      // read. Read access is enough: the list may lie in constant data.
      if (!image_.holds(children + i, sizeof(ElementHeader*), Access::Read)) {
        fail(name + ": children list " + (i == 0 ? "is not in the module's data" : "runs out of its section unended"));
      }
      // Once is enough, as the later slots follow at whole pointer sizes.
      if (i == 0) aligned(children, alignof(ElementHeader*), name + ": children list");
      ElementHeader* const child = peek(children + i);
      if (child == nullptr) break;
      visit(child, index, depth + 1, name + " child " + std::to_string(i));
    }
    // The element leaves the path but stays in seen_, so a later branch that reaches it again is
    // still refused.
    on_path_.erase(element);
  }

 private:
  // Never returns, so the code after a failed test may rely on what was tested.
  [[noreturn]] void fail(const std::string& fault) const { throw ModuleError(module_.path(), fault); }

  void aligned(const void* address, std::size_t alignment, const std::string& what) const {
    // For example 0x1002 with an alignment of 4 leaves 2 and is refused.
    if (reinterpret_cast<std::uintptr_t>(address) % alignment != 0) {
      fail(what + " at " + format_address(address) + " is not aligned to " + std::to_string(alignment) + " bytes");
    }
  }

  void routine(const void* address, const std::string& what) const {
    // A null routine passes, as an element may have none. For any other, the test covers the entry
    // address, not the extent of the code.
    if (address != nullptr && !image_.holds(address, 1, Access::Execute)) fail(what + " is not code in the module");
  }

  void bitmap(std::int32_t id, const std::string& what) const {
    const std::span<const std::uint8_t> resource = module_.bitmap(id);
    if (resource.empty()) fail(what + " names bitmap " + std::to_string(id) + ", which the module lacks");
    try {
      // Called for its exception alone: a resource that is present but malformed is refused at
      // loading, and the layout is dropped.
      read_bitmap_layout(resource);
    } catch (const BitmapError& e) {
      fail(what + " names bitmap " + std::to_string(id) + ", which cannot be drawn: " + e.what());
    }
  }

  void count(long long value, long long low, long long high, const std::string& what) const {
    // Both ends are allowed. Several callers use the value as a loop bound or a size right after,
    // so this test has to come first.
    if (value < low || value > high) {
      fail(what + " " + std::to_string(value) + " is absurd (expected " + std::to_string(low) + " to " +
           std::to_string(high) + ")");
    }
  }

  // Goes from the kind to the size of its record, and from there to the fields past the common
  // header, which visit has not covered.
  void check_element(ElementHeader& e, const std::string& name, bool is_root) const {
    const std::size_t size = record_size(e.kind);
    if (size == 0) fail(name + ": unknown element kind " + std::to_string(e.kind));
    const std::string what = name + " (" + kind_name(e.kind) + ")";
    if (!image_.holds(&e, size, Access::Write)) fail(what + " runs out of the module's writable data");
    if (is_root && e.kind != KindStaticImage)
      fail("the root element is a " + std::string(kind_name(e.kind)) + ", not a static image");
    // A null gauge field passes; one that is set must point to the header whose tree is being
    // walked.
    if (e.gauge != nullptr && e.gauge != layout_.header) fail(what + ": gauge field is not the module's gauge header");
    // The last entry is this element's, since visit has just added it and has not yet gone down to
    // the children.
    layout_.elements.back().failure_count = check_failures(e.failures, what);
    // The kind is known by now, which the dereference of element_record's result relies on.
    // std::visit must accept every record type, so a new one without a check here does not
    // compile.
    std::visit(
        Overloaded{
            [&](StaticImageElement*) { bitmap(e.bitmap_id, what); },
            [&](NeedleElement* n) { check_needle(*n, what); },
            [&](StringElement* s) { check_string(*s, what); },
            [&](IconElement* icon) {
              count(icon->image_count, 1, MaxIconImages, what + ": image_count");
              // Each image is a bitmap of its own, ImageStep apart: for three images the ids are
              // bitmap_id, bitmap_id + ImageStep and bitmap_id + 2 * ImageStep.
              for (int i = 0; i < icon->image_count; ++i)
                bitmap(e.bitmap_id + ImageStep * i, what + " image " + std::to_string(i));
            },
            [&](MovingImageElement* moving) {
              routine(reinterpret_cast<const void*>(moving->x_value_routine), what + ": x_value_routine");
              routine(reinterpret_cast<const void*>(moving->y_value_routine), what + ": y_value_routine");
              // Only equal ends are refused, so the travel may run either way: 0 to 100 and 100 to
              // 0 both pass, 5 to 5 does not. NaN needs the finite test, as it compares unequal
              // even to itself.
              if (!std::isfinite(moving->y_min) || !std::isfinite(moving->y_max) || moving->y_min == moving->y_max) {
                fail(what + ": y_min and y_max give no travel");
              }
              bitmap(e.bitmap_id, what + " strip");
              bitmap(e.bitmap_id + ImageStep, what + " mask");
            },
        },
        *element_record(e));
  }

  void check_needle(NeedleElement& n, const std::string& what) const {
    routine(reinterpret_cast<const void*>(n.value_routine), what + ": value_routine");
    bitmap(n.header.bitmap_id, what);
    // Comes before the table's size is worked out: a negative count cast to size_t would become a
    // huge one.
    count(n.scale_count, 1, MaxScalePoints, what + ": scale_count");
    count(n.turn_limit, 1, 360, what + ": turn_limit");
    if (!image_.holds(n.scale, sizeof(ScalePoint) * static_cast<std::size_t>(n.scale_count), Access::Read)) {
      fail(what + ": scale table of " + std::to_string(n.scale_count) + " points is not in the module's data");
    }
    aligned(n.scale, alignof(ScalePoint), what + ": scale table");
    for (int i = 0; i < n.scale_count; ++i) {
      // Strictly increasing: the values 0, 10, 10 fail at point 2. A table of one point has
      // nothing to compare and passes if its value is finite.
      if (!std::isfinite(n.scale[i].value) || (i > 0 && !(n.scale[i].value > n.scale[i - 1].value))) {
        fail(what + ": scale values do not increase at point " + std::to_string(i));
      }
    }
  }

  void check_string(StringElement& s, const std::string& what) const {
    routine(reinterpret_cast<const void*>(s.text_routine), what + ": text_routine");
    count(s.max_chars, 0, MaxTextChars, what + ": max_chars");
    count(s.box_size.x, 0, 4096, what + ": box width");
    count(s.box_size.y, 0, 4096, what + ": box height");
    bool ended = false;
    // Looks at the array's own bytes and no further, so a name that fills it without a zero is
    // found without reading past the record.
    for (char c : s.font_name) ended = ended || c == '\0';
    if (!ended) fail(what + ": font_name is not zero-terminated");
  }

  // The number of entries before the all-zero end record.
  int check_failures(const FailureRecord* list, const std::string& what) const {
    if (list == nullptr) return 0;
    aligned(list, alignof(FailureRecord), what + ": failure list");
    for (int i = 0;; ++i) {
      if (i >= MaxFailures) fail(what + ": failure list has no zero end within " + std::to_string(MaxFailures));
      if (!image_.holds(list + i, sizeof(FailureRecord), Access::Read)) {
        fail(what + ": failure list " + (i == 0 ? "is not in the module's data" : "runs out of its section unended"));
      }
      const FailureRecord entry = peek(list + i);
      // The end is looked for first, because the tests below would refuse an all-zero record. With
      // one failure record and then the end, i is 1 here.
      if (entry.failure == 0 && entry.reaction == 0 && entry.zero == 0) return i;
      // The third word of every entry is 0: anything else is not a failure record, most often
      // the bytes after a list whose end record is missing.
      if (entry.zero != 0) {
        fail(what + ": failure list entry " + std::to_string(i) + " is not a failure record (third word " +
             format_hex(entry.zero) + ", not 0): the list's end record is missing");
      }
      // Half a record is no failure either: an end record written over in part, whose list would
      // run on into whatever lies after it.
      if (entry.failure == 0 || entry.reaction == 0) {
        fail(what + ": failure list entry " + std::to_string(i) + " is not a failure record (failure " +
             format_hex(entry.failure) + ", reaction " + format_hex(entry.reaction) +
             "): the list's end record is all zero");
      }
    }
  }

  const LoadedModule& module_;
  const ModuleImage& image_;
  GaugeLayout& layout_;
  // Every element recorded so far, to find one with two parents.
  std::set<const ElementHeader*> seen_;
  // The elements from the root down to the one whose children are being walked, to find a cycle.
  std::set<const ElementHeader*> on_path_;
};

}  // namespace

// A linear search over at most MaxElements entries; -1 for a pointer that is not in the tree, null
// included.
int GaugeLayout::index_of(const gauge::ElementHeader* element) const {
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (elements[i].element == element) return static_cast<int>(i);
  }
  return -1;
}

namespace {

// The header's own records: version, name, routines and root pointer. `lead` names the header
// in faults in a module of several gauges ("gauge header 2: "), and is empty in one of one.
void check_header(const LoadedModule& module, GaugeHeader* header, const std::string& lead) {
  const ModuleImage& image = module.image();
  auto fail = [&](const std::string& fault) { throw ModuleError(module.path(), lead + fault); };
  // Has to pass before any field of the header is read.
  if (!image.holds(header, sizeof(GaugeHeader), Access::Write)) fail("gauge header is not a record in the module");
  if (reinterpret_cast<std::uintptr_t>(header) % alignof(GaugeHeader) != 0)
    fail("gauge header at " + format_address(header) + " is not aligned to " + std::to_string(alignof(GaugeHeader)) +
         " bytes");
  if (header->version != GaugeVersion)
    fail("gauge header version is " + format_hex(header->version) + ", expected 0x262");
  // Makes the name a bounded, terminated string, which the strcmp in check_module and the search
  // by name rely on.
  if (!image.holds_string(header->name, MaxNameLength)) fail("gauge name is not a string in the module");
  const void* routines[] = {
      reinterpret_cast<const void*>(header->query),      reinterpret_cast<const void*>(header->install),
      reinterpret_cast<const void*>(header->initialize), reinterpret_cast<const void*>(header->update),
      reinterpret_cast<const void*>(header->generate),   reinterpret_cast<const void*>(header->draw),
      reinterpret_cast<const void*>(header->kill)};
  // In the order of `routines` above, as one index serves both; a routine added to one needs its
  // name here and a higher loop bound.
  const char* names[] = {"query", "install", "initialize", "update", "generate", "draw", "kill"};
  for (int i = 0; i < 7; ++i) {
    if (!image.holds(routines[i], 1, Access::Execute))
      fail(std::string("gauge routine ") + names[i] + " is not code in the module");
  }
  // The root field points to a pointer, so this tests the cell that holds the root's address. The
  // element it leads to is tested by TreeCheck.
  if (!image.holds(header->root, sizeof(ElementHeader*), Access::Read, alignof(ElementHeader*)))
    fail("gauge header's root is not an aligned pointer in the module's data");
  if (*header->root == nullptr) fail("the gauge has no root element");
}

// The headers the Linkage lists before its null pointer. The list runs on past the record's
// own two words in a module of several gauges, so it is read as the module's bytes.
std::vector<GaugeHeader*> listed_headers(const LoadedModule& module, Linkage* linkage) {
  auto fail = [&](const std::string& fault) { throw ModuleError(module.path(), fault); };
  const auto* list = reinterpret_cast<const unsigned char*>(linkage) + offsetof(Linkage, gauges);
  std::vector<GaugeHeader*> headers;
  for (int i = 0;; ++i) {
    // i may equal MaxGauges, as that is the slot of the null after a full list.
    if (i > MaxGauges) fail("Linkage gauge list has no null end within " + std::to_string(MaxGauges) + " gauges");
    const auto* entry = reinterpret_cast<GaugeHeader* const*>(list + i * sizeof(GaugeHeader*));
    if (!module.image().holds(entry, sizeof(GaugeHeader*), Access::Read))
      fail("Linkage gauge list runs out of the module's data unended");
    // Only the address is taken here; whether it is a header at all is for check_header to find.
    GaugeHeader* const header = peek(entry);
    if (header == nullptr) break;
    // A header met twice means the walk has run on past the list. For the entries A, B, A the
    // fault names gauge header 1 again as gauge 3.
    for (std::size_t j = 0; j < headers.size(); ++j) {
      if (headers[j] == header) {
        fail("Linkage lists gauge header " + std::to_string(j + 1) + " again as gauge " + std::to_string(i + 1) +
             ": the gauge list is not ended by a null pointer");
      }
    }
    headers.push_back(header);
  }
  // Ensures that check_module returns at least one layout, which gauge_named needs for its
  // fallback.
  if (headers.empty()) fail("Linkage lists no gauge");
  return headers;
}

}  // namespace

std::vector<GaugeLayout> check_module(const LoadedModule& module) {
  const ModuleImage& image = module.image();
  auto fail = [&](const std::string& fault) { throw ModuleError(module.path(), fault); };

  Linkage* linkage = module.linkage();
  // Comes before linkage_id is read, and covers the record's own two words; listed_headers tests
  // each slot of the list for itself.
  if (!image.holds(linkage, sizeof(Linkage), Access::Read, alignof(Linkage)))
    fail("Linkage is not an aligned record in the module's data");
  if (linkage->linkage_id != LinkageId) fail("Linkage id is " + format_hex(linkage->linkage_id) + ", expected 0x13");
  ImportTable* imports = module.import_table();
  if (!image.holds(imports, sizeof(ImportTable), Access::Write, alignof(ImportTable)))
    fail("ImportTable is not an aligned record in the module's writable data");
  if (imports->entries[0].import_id != ImportId) {
    fail("ImportTable id is " + format_hex(imports->entries[0].import_id) + ", expected 0xF");
  }
  // The table must have exactly one entry in use: the second has to be empty in both its words.
  if (imports->entries[1].import_id != 0 || imports->entries[1].services != nullptr) {
    fail("ImportTable is not ended by an empty entry");
  }

  const std::vector<GaugeHeader*> headers = listed_headers(module, linkage);
  std::vector<GaugeLayout> layouts;
  for (std::size_t i = 0; i < headers.size(); ++i) {
    // A module of one gauge, as most are, names no header in its faults.
    const std::string lead = headers.size() == 1 ? "" : "gauge header " + std::to_string(i + 1) + ": ";
    GaugeHeader* header = headers[i];
    check_header(module, header, lead);
    // Compares with the headers already accepted, so of two with one name the later is at fault.
    // The exact comparison comes first only to give the plainer message, as same_gauge_name would
    // match those names too.
    for (const GaugeLayout& other : layouts) {
      if (std::strcmp(other.header->name, header->name) == 0)
        fail(lead + "gauge name " + header->name + " is another header's too: one header per gauge name");
      // Panels and plans find a gauge by its name in any case: the second could not be reached.
      if (same_gauge_name(other.header->name, header->name))
        fail(lead + "gauge name " + header->name + " is another header's (" + other.header->name +
             ") but for case, and gauges are named in any case: one header per gauge name, whatever its case");
    }
    GaugeLayout layout;
    // Set before the walk, which compares the elements' gauge fields with it.
    layout.header = header;
    try {
      // The parent -1 is what marks the root, the one element that must be a static image.
      TreeCheck(module, layout).visit(*header->root, -1, 0, "the root element");
    } catch (const ModuleError& e) {
      if (lead.empty()) throw;
      // Cuts the path and the two characters after it from the message, since fail puts them in
      // front again, now followed by the header's number. For a path of 5 characters, 7 are
      // dropped.
      fail(lead + std::string(e.what()).substr(module.path().size() + 2));
    }
    layouts.push_back(std::move(layout));
  }
  return layouts;
}

namespace {
// Folds A to Z alone and whatever the locale; other bytes, such as accented letters, stay as they
// are and must match exactly.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
}  // namespace

bool same_gauge_name(std::string_view a, std::string_view b) {
  // The sizes come first because std::equal reads as many characters of b as a has.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return folded(x) == folded(y); });
}

// Two names fold to the same string exactly when same_gauge_name holds for them, so the result can
// serve as a key.
std::string fold_gauge_name(std::string_view name) {
  std::string out(name);
  for (char& c : out) c = folded(c);
  return out;
}

// The layouts must not be empty. The result refers into the vector given and lasts no longer than
// it; a name that matches none gives the first gauge without a fault, so a caller who cares
// compares the names.
const GaugeLayout& gauge_named(const std::vector<GaugeLayout>& layouts, const std::string& name) {
  for (const GaugeLayout& layout : layouts) {
    if (same_gauge_name(name, layout.header->name)) return layout;
  }
  return layouts.front();
}

// Returns nothing when the list is sound. `entries` may be null and is written only in that case,
// so after a fault it keeps its old value.
std::optional<std::string> check_mouse_list(const ModuleImage& image, const MouseRect* list, int* entries) {
  if (reinterpret_cast<std::uintptr_t>(list) % alignof(MouseRect) != 0) {
    return "mouse list at " + format_address(list) + " is not aligned to " + std::to_string(alignof(MouseRect)) +
           " bytes";
  }
  // The end entry must be among the first MaxMouseEntries, so the count is at most one less.
  for (int i = 0; i < MaxMouseEntries; ++i) {
    if (!image.holds(list + i, sizeof(MouseRect), Access::Read)) {
      return i == 0 ? "mouse list is not in the module's data" : "mouse list runs out of its section unended";
    }
    const MouseRect entry = peek(list + i);
    // Relies on MouseGroupEnd being the highest kind; one added above it would be refused here.
    if (entry.entry_kind > MouseGroupEnd) {
      return "mouse list entry " + std::to_string(i) + " has unknown kind " + std::to_string(entry.entry_kind) +
             (i > 0 ? ": the list's end entry is missing" : "");
    }
    if (entry.entry_kind == MouseListEnd) {
      // i counts the entries of every kind before the end, those that open or close a group
      // included.
      if (entries != nullptr) *entries = i;
      return std::nullopt;
    }
    const void* routine = reinterpret_cast<const void*>(entry.click_routine);
    // Reached only for entries before the end, so the end entry's routine is not looked at. An
    // entry without a routine passes.
    if (routine != nullptr && !image.holds(routine, 1, Access::Execute)) {
      return "mouse list entry " + std::to_string(i) + ": click routine is not code in the module";
    }
  }
  return "mouse list has no end entry within " + std::to_string(MaxMouseEntries);
}

// Tests where the record lies, its extent, write access and alignment in one call, and none of its
// fields.
std::optional<std::string> check_variable(const ModuleImage& image, const ModuleVariable* variable) {
  if (!image.holds(variable, sizeof(ModuleVariable), Access::Write, alignof(ModuleVariable)))
    return "a variable record outside the module's writable data or not aligned";
  return std::nullopt;
}

}  // namespace panelsim
