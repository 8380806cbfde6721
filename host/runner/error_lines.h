// A child's stderr as panelsim passes it on: line by line, each line escaped and cut as every
// message quotes outside text (a line names who speaks, "FILE: what", and each of the two is
// cut on its own, so a long path leaves the message whole), and past MaxChildErrors bytes only
// a note.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace panelsim::runner {

// Past this much of a child's stderr the rest is dropped: a child that floods it cannot fill
// the user's terminal or log.
inline constexpr std::size_t MaxChildErrors = 16 * 1024;

class ErrorLines {
 public:
  // What to write for the next bytes read.
  std::string feed(std::string_view bytes);
  // What to write at the end: the last line when it had no line end.
  std::string finish();

 private:
  std::string line_;  // the line so far, as much of it as is shown
  std::size_t taken_ = 0;
  bool noted_ = false;
};

}  // namespace panelsim::runner
