// The helper's commands on real files: the backup, the refusals that leave everything as it
// was, the encodings kept, and the exact bytes back after an uninstall.
#include "panel_popup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "held_file.h"
#include "panel_texts.h"
#include "text_encoding.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace pack_setup {
namespace {

namespace fs = std::filesystem;

unsigned long this_process() {
#ifdef _WIN32
  return GetCurrentProcessId();
#else
  return static_cast<unsigned long>(getpid());
#endif
}

// Gives each test a folder of its own and runs the commands there on real files through
// run_panel_popup, the same entry the program uses.
class PanelPopup : public ::testing::Test {
 protected:
  // The process's own folder: other builds and runs test at the same time.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ =
        fs::temp_directory_path() / (std::string("panel_popup_") + info->name() + "_" + std::to_string(this_process()));
    // Clears what an earlier run with the same process number may have left, since a stale .bak
    // would change the backup name a test expects.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ignored;
    // A test may end with panel.cfg read-only, which can keep it from being deleted. Errors are
    // ignored because the file may not exist, and a failed cleanup should not fail the test.
    fs::permissions(path("panel.cfg"), fs::perms::owner_write, fs::perm_options::add, ignored);
    fs::remove_all(dir_, ignored);
  }

  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  void put(const std::string& name, const std::string& bytes) const { write_whole_file(path(name), bytes); }
  // "(missing)" stands in when nothing can be read, so an absent file can be compared before and
  // after a command like any other.
  std::string bytes(const std::string& name) const { return read_whole_file(path(name)).value_or("(missing)"); }
  std::set<std::string> names() const {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(dir_)) out.insert(e.path().filename().string());
    return out;
  }
  int run(std::vector<std::string> args) {
    // run_panel_popup appends to its output, so without this a second run's text would be compared
    // together with the first one's.
    output_.clear();
    return run_panel_popup(args, pack_popup(), output_);
  }

  fs::path dir_;
  std::string output_;
};

TEST_F(PanelPopup, AddKeepsTheFileAsItWasAndRemovePutsItsBytesBack) {
  const std::string before = panel_fixture("trijet.cfg");
  put("panel.cfg", before);
  const std::string cfg = path("panel.cfg");
  EXPECT_EQ(run({"add", cfg}), Changed);
  EXPECT_EQ(output_, cfg +
                         ": added the pop-up window [Window02] \"Airliner gauges\" and its [Window Titles] entry; the "
                         "file as it was is kept in " +
                         cfg + ".bak\n");
  EXPECT_EQ(bytes("panel.cfg"), panel_fixture("trijet_added.cfg"));
  EXPECT_EQ(bytes("panel.cfg.bak"), before);

  EXPECT_EQ(run({"add", cfg}), Unchanged);
  EXPECT_EQ(output_, cfg + ":45: [Window02] \"Airliner gauges\" is already there; nothing changed\n");
  EXPECT_EQ(bytes("panel.cfg"), panel_fixture("trijet_added.cfg"));

  // Given the kept copy, remove takes the route that puts the whole file back. The remove after it
  // finds no window and reports Unchanged.
  EXPECT_EQ(run({"remove", cfg, "--backup", cfg + ".bak"}), Changed);
  EXPECT_EQ(bytes("panel.cfg"), before);
  EXPECT_EQ(run({"remove", cfg}), Unchanged);
}

TEST_F(PanelPopup, ABackupAlreadyThereIsNeverOverwritten) {
  put("panel.cfg", panel_fixture("turboprop.cfg"));
  put("panel.cfg.bak", "the pilot's own copy");
  // With .bak taken, the search for a free name starts counting at 2, so the copy lands in .bak2.
  EXPECT_EQ(run({"add", path("panel.cfg")}), Changed);
  EXPECT_EQ(bytes("panel.cfg.bak"), "the pilot's own copy");
  EXPECT_EQ(bytes("panel.cfg.bak2"), panel_fixture("turboprop.cfg"));
}

// The file the pilot edited since the add: the kept copy no longer fits, so only the added
// lines come out and the pilot's change stays.
TEST_F(PanelPopup, RemoveAfterThePilotsOwnEditTakesOutOnlyTheAddedLines) {
  put("panel.cfg", panel_fixture("turboprop.cfg"));
  ASSERT_EQ(run({"add", path("panel.cfg"), "--backup", path("kept.cfg")}), Changed);
  std::string edited = bytes("panel.cfg");
  // 15 is the length of "SIZE_MM=800,600". With this edit, adding to the kept copy no longer gives
  // the panel's bytes, so remove falls back to taking out single lines. If the fixture lost this
  // text, replace would throw and the test would fail.
  edited.replace(edited.find("SIZE_MM=800,600"), 15, "SIZE_MM=640,480");
  put("panel.cfg", edited);
  EXPECT_EQ(run({"remove", path("panel.cfg"), "--backup", path("kept.cfg")}), Changed);
  std::string expected = panel_fixture("turboprop.cfg");
  expected.replace(expected.find("SIZE_MM=800,600"), 15, "SIZE_MM=640,480");
  EXPECT_EQ(bytes("panel.cfg"), expected);
}

TEST_F(PanelPopup, UnicodeFileStaysUnicode) {
  // The trijet panel as Notepad's "Unicode" saves it.
  std::string text = panel_fixture("trijet.cfg");
  text.replace(text.find("Panel configuration"), 5, "Panneau \xC3\xA9");
  const std::string before = encode_text(TextEncoding::Utf16Le, text);
  put("panel.cfg", before);
  ASSERT_EQ(run({"add", path("panel.cfg")}), Changed);
  const auto after = decode_text(bytes("panel.cfg"));
  ASSERT_TRUE(after);
  EXPECT_EQ(after->encoding, TextEncoding::Utf16Le);
  EXPECT_EQ(after->text, add_popup(text, "", pack_popup()).text);
  // No kept copy is named here, so the equal bytes below come from decoding, removing the lines
  // and encoding again.
  ASSERT_EQ(run({"remove", path("panel.cfg")}), Changed);
  EXPECT_EQ(bytes("panel.cfg"), before);
}

void make_read_only(const std::string& path) {
#ifdef _WIN32
  SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
#else
  chmod(path.c_str(), 0444);
#endif
}

// Holds the file open as another program would, for the length of one call.
void while_locked(const std::string& path, const std::function<void()>& call) {
#ifdef _WIN32
  // Share mode 0 lets nobody else open the file until the handle is closed.
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  call();
  CloseHandle(h);
#else
  // flock is advisory: it stops only code that asks for the lock too, so this case depends on the
  // command doing so. The lock belongs to this separate open of the file, which is why it
  // conflicts even within one process.
  const int fd = open(path.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(flock(fd, LOCK_EX), 0);
  call();
  close(fd);
#endif
}

// One refused panel.cfg. `before` may be empty; otherwise it runs after the bytes are written and
// can turn the file into something else, such as a folder.
struct Refusal {
  const char* what;
  std::string bytes;  // the panel.cfg written first
  std::function<void(const std::string& path)> before;
  std::string says;  // after "PATH"
  bool locked = false;
};

TEST_F(PanelPopup, ARefusedFileLeavesEverythingAsItWasAndSaysWhy) {
  const std::string good = panel_fixture("trijet.cfg");
  const Refusal cases[] = {
      {"read-only", good, make_read_only,
       ": is read-only, so it is left as it was (clear Read-only in its Properties, then run this again)"},
      {"open in another program", good, nullptr,
       ": is open in another program (the simulator or an editor?), so it is left as it was (close it, then run this "
       "again)",
       true},
      {"missing", "", [](const std::string& p) { fs::remove(p); }, ": no such file"},
      {"a folder", "", [](const std::string& p) { fs::remove(p), fs::create_directory(p); },
       ": is a folder, not a file"},
      {"not UTF-16 after its mark",
       std::string("\xFF\xFE"
                   "[",
                   3),
       nullptr, ": begins as UTF-16 text but is not, so it is left as it was"},
      {"a gauge line the host's reader refuses", "[Window00]\r\nsize_mm=1,1\r\ngauge00=no module, 1, 2\r\n", nullptr,
       ":3: gauge00"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    put("panel.cfg", c.bytes);
    if (c.before) c.before(path("panel.cfg"));
    // Taken after the case is set up, so a removed file or a folder counts as the state to keep.
    // Comparing the names also shows that a refused add leaves no backup behind.
    const std::set<std::string> names_before = names();
    const std::string bytes_before = bytes("panel.cfg");
    // No exit status is -1. If the lock cannot be taken, while_locked returns without making the
    // call and the check on the status fails too.
    int status = -1;
    const auto call = [&] { status = run({"add", path("panel.cfg")}); };
    if (c.locked) {
      while_locked(path("panel.cfg"), call);
    } else {
      call();
    }
    EXPECT_EQ(status, Refused);
    EXPECT_EQ(output_.rfind(path("panel.cfg") + c.says, 0), 0u) << output_;
    EXPECT_EQ(names(), names_before);
    EXPECT_EQ(bytes("panel.cfg"), bytes_before);
    std::error_code ignored;
    // The next case writes panel.cfg anew, so a read-only file is made writable first, and
    // remove_all below also clears the folder case.
    fs::permissions(path("panel.cfg"), fs::perms::owner_write, fs::perm_options::add, ignored);
#ifdef _WIN32
    SetFileAttributesA(path("panel.cfg").c_str(), FILE_ATTRIBUTE_NORMAL);
#endif
    fs::remove_all(path("panel.cfg"));
  }
}

TEST_F(PanelPopup, AMistypedCommandGetsTheUsage) {
  // The three lists fail in different places: no arguments at all, a right count with an unknown
  // command, and four arguments whose third is not --backup. No panel.cfg exists here, so the
  // usage must come before a file is opened.
  for (const auto& args : std::vector<std::vector<std::string>>{{}, {"ad", "p"}, {"add", "p", "--bakup", "x"}}) {
    EXPECT_EQ(run(args), Usage);
    EXPECT_EQ(output_.rfind("usage: panel_popup add PANEL.CFG [--backup FILE]\n", 0), 0u);
  }
}

}  // namespace
}  // namespace pack_setup
