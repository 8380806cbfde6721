#include "runner/error_lines.h"

#include "core/excerpt.h"

namespace panelsim::runner {
namespace {

// Enough of a line for both of its parts at their longest, and one byte more to show a cut.
constexpr std::size_t Kept = 2 * LineShown + 3;

std::string shown(std::string line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();  // a Windows program's line end
  const std::size_t colon = line.find(": ");
  if (colon == std::string::npos || colon > LineShown) return excerpt(line, LineShown) + "\n";
  return excerpt(std::string_view(line).substr(0, colon), LineShown) + ": " +
         excerpt(std::string_view(line).substr(colon + 2), LineShown) + "\n";
}

}  // namespace

std::string ErrorLines::feed(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    if (taken_ >= MaxChildErrors) {
      if (!noted_) {
        out += finish();
        out += "panelsim: the runner's further messages are left out (past its first " +
               std::to_string(MaxChildErrors / 1024) + " KiB)\n";
        noted_ = true;
      }
      break;
    }
    ++taken_;
    if (c == '\n') {
      out += shown(std::move(line_));
      line_.clear();
    } else if (line_.size() < Kept) {
      line_ += c;
    }
  }
  return out;
}

std::string ErrorLines::finish() {
  if (line_.empty()) return "";
  std::string out = shown(std::move(line_));
  line_.clear();
  return out;
}

}  // namespace panelsim::runner
