#include "runner/runner_location.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "runner/quiet_prefix.h"

namespace panelsim::runner {
namespace {

namespace fs = std::filesystem;

// A prefix made for the first time takes Wine a while; a prefix that is there starts in seconds.
constexpr std::chrono::seconds PrefixTime{300};
// A server held up by another program of the prefix (a live session, say) already has the
// import and writes it out when it ends, so a command does not wait on that program.
constexpr std::chrono::seconds QuietSettleTime{5};

// Marks a prefix of panelsim's own as quieted (QuietPrefix imported). It holds the prefix's
// Wine update stamp and the file's digest: a newer Wine updates the prefix, putting back what
// was taken out, or the file changed, and the next start imports it again. scripts/wine-run
// reads and writes the same mark.
constexpr const char* QuietMark = ".pack-quiet";
constexpr const char* QuietFile = "drive_c/pack-quiet.reg";
constexpr const char* QuietFileInWine = "C:\\pack-quiet.reg";

// Debian's wine starts its server to end the moment its last program does, so each command
// booted Wine again, and one starting just as the last one's server ended could find it unable
// to take connections. Started so, the server stays 3 s after its last program (Wine's own
// default), carrying back-to-back commands over; a server already running keeps its own.
constexpr const char* ServerLinger = "-p3";
constexpr std::chrono::seconds ServerStartTime{60};

// Runtime installers and the desktop menu builder are of no use to a gauge host.
constexpr const char* QuietDlls = "mscoree,mshtml=;winemenubuilder.exe=d";

std::string env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool windows_program(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  char mz[2] = {};
  in.read(mz, 2);
  return in && mz[0] == 'M' && mz[1] == 'Z';
}

std::string own_directory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return ec ? "" : self.parent_path().string();
}

std::string on_path(const std::string& program) {
  if (program.find('/') != std::string::npos) return is_file(program) ? program : "";
  std::string path = env("PATH");
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find(':', start), path.size());
    const fs::path candidate = fs::path(path.substr(start, end - start)) / program;
    if (end > start && is_file(candidate) && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    start = end + 1;
  }
  return "";
}

// The build tree holding `file`: the nearest directory above it with a CMakeCache.txt.
std::string build_tree_of(const fs::path& file) {
  std::error_code ec;
  for (fs::path d = fs::absolute(file, ec).parent_path(); !d.empty() && d != d.root_path(); d = d.parent_path()) {
    if (is_file(d / "CMakeCache.txt")) return d.string();
  }
  return "";
}

std::string wine_prefix_for(const fs::path& runner) {
  const std::string tree = build_tree_of(runner);
  if (!tree.empty()) return tree + "/wineprefix";
  const std::string home = env("HOME");
  return (home.empty() ? std::string("/tmp") : home) + "/.local/share/panelsim/wineprefix";
}

std::string setting(const char* name, const char* fallback) {
  const std::string value = env(name);
  return std::string(name) + "=" + (std::getenv(name) != nullptr ? value : fallback);
}

// A one-line file's text without its line end (Wine writes it with CR LF).
std::string file_line(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::string text(std::istreambuf_iterator<char>(in), {});
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

std::string quiet_mark(const fs::path& prefix) {
  return file_line(prefix / ".update-timestamp") + " " + QuietPrefixDigest;
}

bool quieted(const fs::path& prefix) {
  return is_file(prefix / QuietMark) && file_line(prefix / QuietMark) == quiet_mark(prefix);
}

bool wine_prefix_ready(const RunnerCommand& command) {
  const fs::path prefix = command.wine_prefix;
  return is_file(prefix / ".pack-ready") && (!command.own_prefix || quieted(prefix));
}

// A program of the Wine that runs the runner (wineboot, wineserver), from the same folder.
std::string wine_tool(const RunnerCommand& command, const char* name) {
  return (fs::path(command.child.program).parent_path() / name).string();
}

// Imports QuietPrefix; true when Wine took all of it.
bool quiet(const RunnerCommand& command, const ChildCommand& settle) {
  const fs::path prefix = command.wine_prefix;
  std::error_code ec;
  fs::create_directories((prefix / QuietFile).parent_path(), ec);
  std::ofstream(prefix / QuietFile, std::ios::binary) << QuietPrefix;
  const bool imported =
      run_to_end({command.child.program, {"reg", "import", QuietFileInWine}, command.child.env, ""}, PrefixTime);
  fs::remove(prefix / QuietFile, ec);
  run_to_end(settle, QuietSettleTime);  // the server writes the registry out as it ends
  return imported;
}

void make_wine_prefix(const RunnerCommand& command) {
  const fs::path prefix = command.wine_prefix;
  std::error_code ec;
  fs::create_directories(prefix.parent_path(), ec);
  const std::string lock_path = command.wine_prefix + ".lock";
  const int lock = open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock < 0) throw ChildError("cannot make the Wine prefix: cannot open " + lock_path);
  flock(lock, LOCK_EX);
  const ChildCommand settle{wine_tool(command, "wineserver"), {"-w"}, command.child.env, ""};
  if (!is_file(prefix / ".pack-ready")) {
    run_to_end({wine_tool(command, "wineboot"), {"-i"}, command.child.env, ""}, PrefixTime);
    run_to_end(settle, PrefixTime);
    std::ofstream(prefix / ".pack-ready").flush();
  }
  if (command.own_prefix && !quieted(prefix) && quiet(command, settle)) {
    std::ofstream(prefix / QuietMark, std::ios::binary) << quiet_mark(prefix);
  }
  flock(lock, LOCK_UN);
  close(lock);
  if (!is_file(prefix / ".pack-ready")) throw ChildError("cannot make the Wine prefix " + command.wine_prefix);
}

}  // namespace

RunnerCommand locate_runner(const std::string& given) {
  std::string runner = given;
  const char* how = "--runner";
  if (runner.empty() && !env("PANELSIM_RUNNER").empty()) runner = env("PANELSIM_RUNNER"), how = "PANELSIM_RUNNER";
  if (runner.empty()) {
    for (const std::string& candidate : {own_directory() + "/panelsim.exe", std::string(PANELSIM_DEFAULT_RUNNER)}) {
      if (is_file(candidate)) {
        runner = candidate;
        break;
      }
    }
    if (runner.empty()) {
      throw ChildError(std::string("no runner for 32-bit modules: ") + PANELSIM_DEFAULT_RUNNER +
                       " is not there (build it with scripts/build win32, or give --runner PATH)");
    }
  } else if (!is_file(runner)) {
    throw ChildError("no runner for 32-bit modules: " + runner + " (from " + how + ") is not a file");
  }

  RunnerCommand command;
  command.runner = runner;
  if (!windows_program(runner)) {
    command.child = {runner, {"runner"}, {}, ""};
    return command;
  }
  const std::string wine_name = env("PANELSIM_WINE").empty() ? "wine" : env("PANELSIM_WINE");
  const std::string wine = on_path(wine_name);
  if (wine.empty()) {
    throw ChildError("cannot run 32-bit modules: " + wine_name +
                     " is not installed (apt-get install wine wine32, or set PANELSIM_WINE to it)");
  }
  command.own_prefix = env("WINEPREFIX").empty();
  command.wine_prefix = command.own_prefix ? wine_prefix_for(runner) : env("WINEPREFIX");
  command.child = {wine,
                   {runner, "runner"},
                   {"WINEPREFIX=" + command.wine_prefix, setting("WINEDEBUG", "-all"),
                    setting("WINEDLLOVERRIDES", QuietDlls), "WINEARCH=win32"},
                   ""};
  return command;
}

void prepare_wine_prefix(const RunnerCommand& command) {
  if (command.wine_prefix.empty()) return;
  if (!wine_prefix_ready(command)) make_wine_prefix(command);
  // It takes no lock of ours (each is close-on-exec); one that cannot start leaves the runner's
  // Wine to start its own.
  if (command.own_prefix)
    run_to_end({wine_tool(command, "wineserver"), {ServerLinger}, command.child.env, ""}, ServerStartTime);
}

}  // namespace panelsim::runner
