/*
 * Runs a replay into a folder, then stores the result as the expected one or compares the two and
 * reports on stdout, stderr and an HTML page. replay_expecting picks the folder, refuses the
 * expected folder itself, and runs the caller's replay before anything reads its output. check
 * turns the comparison into an exit code and writes or removes the page at the path from
 * diff_page_path.
 */
#include "cli/replay_expect.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "cli/exit_codes.h"
#include "core/output_file.h"
#include "core/temp_folder.h"
#include "draw/diff_page.h"
#include "draw/expected_replay.h"

namespace panelsim {
namespace fs = std::filesystem;

namespace {

long frame_count(const fs::path& dir) {
  long n = 0;
  // Given an error code, the iterator over a missing frames folder starts at its end instead of
  // throwing, so the count is 0.
  std::error_code ec;
  for (const fs::directory_entry& e : fs::directory_iterator(dir / "frames", ec)) n += is_frame_file(e.path());
  return n;
}

int check(const fs::path& now, const std::string& expect) {
  const ReplayComparison comparison = compare_replay(expect, now);
  const std::string page = diff_page_path(expect);
  std::error_code ec;
  if (comparison.equal()) {
    // An absent page is no error, and a failed removal is ignored: equal replays still return
    // ExitOk.
    fs::remove(page, ec);
    std::cout << "replay: as expected in " << expect << ": the trace (" << comparison.now_rows << " rows) and "
              << frame_count(now) << " frames\n";
    return ExitOk;
  }
  const std::string where = fs::path(expect).lexically_normal().string();
  for (const std::string& line : describe(comparison)) {
    std::cerr << (where.back() == '/' ? where : where + "/") << line << "\n";
  }
  write_whole_file(page, diff_page(comparison, expect, now, "replay against " + where));
  std::cerr << "replay: differs from " << where << ": see " << page
            << "; if the change is meant, accept it with --update " << where << "\n";
  return ExitDiffers;
}

}  // namespace

std::string diff_page_path(const std::string& expect_dir) {
  // Trailing slashes go first so that the page lands beside the folder: "want//" gives
  // "want-diff.html", not a file inside it.
  std::string dir = expect_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "-diff.html";
}

int replay_expecting(const ExpectRequest& request, const std::function<int(const std::string& dir)>& replay) {
  // Declared outside the try block, so a temporary folder outlives the comparison or update that
  // reads it.
  std::unique_ptr<TempFolder> scratch;
  std::string dir = request.output;
  const std::string& kept = request.update.empty() ? request.expect : request.update;
  std::error_code ec;
  if (!dir.empty() && fs::weakly_canonical(dir, ec) == fs::weakly_canonical(kept, ec)) {
    // The replay would first clear the very frames it is to be compared with.
    std::cerr << "panelsim: -o " << dir << " is the folder of --" << (request.update.empty() ? "expect" : "update")
              << "; give the replay a folder of its own, or leave -o out\n";
    return ExitUsage;
  }
  try {
    if (dir.empty()) {
      scratch = std::make_unique<TempFolder>(fs::temp_directory_path(), "panelsim-replay");
      dir = scratch->path().string();
    }
    // A failed replay returns here, before update_expected could replace the expected folder's
    // content.
    if (const int status = replay(dir); status != ExitOk) return status;
    if (!request.update.empty()) {
      update_expected(dir, request.update);
      std::cout << "replay: " << request.update << " now expects this replay: the trace and " << frame_count(dir)
                << " frames\n";
      return ExitOk;
    }
    return check(dir, request.expect);
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return ExitOutput;
  }
}

}  // namespace panelsim
