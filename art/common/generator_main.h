// The command line every artwork generator shares: one argument, the folder to write into.
#pragma once

#include <cstdio>
#include <exception>
#include <functional>
#include <string>

namespace art {

// Runs `make` on the output folder; returns the process exit status (2 usage, 1 failure).
inline int run_generator(int argc, char** argv, const char* name, const std::function<void(const std::string&)>& make) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT_DIR\n", argv[0]);
    return 2;
  }
  try {
    make(argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", name, e.what());
    return 1;
  }
  return 0;
}

}  // namespace art
