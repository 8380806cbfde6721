// The text that "Search now" puts into the info box: the catalogue rows of the ticked groups.
// Pure data and string building, no window code, so it is tested on both targets.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace catalogue {

inline constexpr std::string_view line_end = "\r\n";
inline constexpr std::string_view other_panels_message = "This option is not not available at this moment.";

// Each row starts with "-Boeing " or "-Airbus ", ends with a full stop and holds no line break.
extern const std::array<std::string_view, 44> boeing_rows;
extern const std::array<std::string_view, 12> airbus_rows;

// The three check boxes, read once per press.
struct GroupChoice {
  bool boeing = false;
  bool airbus = false;
  bool other_panels = false;
};

// Boeing rows, then Airbus rows, then the message, each line ending in CR LF; empty if none.
std::string catalogue_text(GroupChoice choice);

}  // namespace catalogue
