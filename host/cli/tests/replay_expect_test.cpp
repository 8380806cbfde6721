// replay --expect and --update around a stand-in for the replay, which writes a trace: the exit
// status, the page, and the folders the replay may not go into.
#include "cli/replay_expect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "cli/exit_codes.h"
#include "core/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class ReplayExpecting : public ::testing::Test {
 protected:
  // A folder of the process's own: other builds and runs test at the same time.
  void SetUp() override {
    folder = std::make_unique<panelsim::TempFolder>(::testing::TempDir(), "replay_expect");
    root = folder->path();
    fs::create_directories(root / "expected");
    std::ofstream(root / "expected" / "trace.csv") << "update,gauge\n1,vsi\n";
  }

  // The stand-in replay writes `trace` as its trace.csv.
  int run(const panelsim::ExpectRequest& request, const std::string& trace) {
    return panelsim::replay_expecting(request, [&](const std::string& dir) {
      ++replays;
      std::ofstream(fs::path(dir) / "trace.csv") << trace;
      return panelsim::ExitOk;
    });
  }
  std::string kept() const { return (root / "expected").string(); }

  std::unique_ptr<panelsim::TempFolder> folder;
  fs::path root;
  int replays = 0;
};

TEST_F(ReplayExpecting, ADifferenceIsExit1WithItsPageAndAnEqualReplayRemovesThePage) {
  const std::string page = panelsim::diff_page_path(kept() + "/");
  EXPECT_EQ(page, kept() + "-diff.html");
  EXPECT_EQ(run({"", kept(), ""}, "update,gauge\n2,vsi\n"), panelsim::ExitDiffers);
  EXPECT_TRUE(fs::exists(page));
  EXPECT_EQ(run({"", kept(), ""}, "update,gauge\n1,vsi\n"), panelsim::ExitOk);
  EXPECT_FALSE(fs::exists(page)) << "a page of an earlier difference would mislead";
}

TEST_F(ReplayExpecting, UpdateKeepsTheReplayThenItIsAsExpected) {
  EXPECT_EQ(run({"", "", kept()}, "update,gauge\n3,vsi\n"), panelsim::ExitOk);
  EXPECT_EQ(run({"", kept(), ""}, "update,gauge\n3,vsi\n"), panelsim::ExitOk);
}

TEST_F(ReplayExpecting, TheReplayMayNotGoIntoTheFolderItIsComparedWithOrKeptIn) {
  EXPECT_EQ(run({kept() + "/", kept(), ""}, "x\n"), panelsim::ExitUsage);
  EXPECT_EQ(run({kept(), "", kept()}, "x\n"), panelsim::ExitUsage);
  EXPECT_EQ(replays, 0) << "the replay would have cleared the expected folder first";
  std::ifstream trace(root / "expected" / "trace.csv");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(trace), {}), "update,gauge\n1,vsi\n");
}

}  // namespace
