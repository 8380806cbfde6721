/*
 * Joins the rows of the ticked groups into the single string that search_now puts into the text
 * box.
 */
#include "catalogue_text.h"

namespace catalogue {
namespace {

template <typename Rows>
void append_lines(std::string& text, const Rows& rows) {
  for (std::string_view row : rows) {
    text += row;
    text += line_end;
  }
}

}  // namespace

std::string catalogue_text(GroupChoice choice) {
  std::string text;
  if (choice.boeing) append_lines(text, boeing_rows);
  if (choice.airbus) append_lines(text, airbus_rows);
  // The one-element array gives the message its line ending too.
  if (choice.other_panels) append_lines(text, std::array{other_panels_message});
  return text;
}

}  // namespace catalogue
