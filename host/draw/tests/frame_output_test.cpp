// The replay's picture output: the bounded work queue, which frames the contact sheet shows,
// stills drawn as the panel was, frames written by the queue in order and read back exactly as
// drawn, and the painter passing over a gauge that is off the panel.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <stdexcept>
#include <thread>

#include "core/plan_runner.h"
#include "draw/frame_writer.h"
#include "draw/panel_painter.h"
#include "draw/panel_still.h"
#include "draw/png_reader.h"
#include "draw/png_writer.h"
#include "draw/work_queue.h"

namespace {

using namespace panelsim;
namespace fs = std::filesystem;

TEST(WorkQueue, RunsEveryJobAndNeverHoldsMoreThanItsCapacityWaiting) {
  WorkQueue queue(3, 4);
  std::atomic<int> done = 0, started = 0;
  std::atomic<int> most_waiting = 0;
  for (int i = 0; i < 200; ++i) {
    queue.submit([&](int) {
      ++started;
      std::this_thread::sleep_for(std::chrono::microseconds(50));
      ++done;
    });
    // Jobs submitted but not started: those queued, at most the capacity, and those taken by a
    // thread that has not yet begun them.
    const int waiting = i + 1 - started;
    most_waiting = std::max(most_waiting.load(), waiting);
  }
  queue.finish();
  EXPECT_EQ(done, 200);
  EXPECT_LE(most_waiting, 4 + 3);
}

TEST(WorkQueue, AJobsErrorComesBackOnceAndLaterJobsStillRun) {
  WorkQueue queue(2, 2);
  queue.submit([](int) { throw std::runtime_error("frame 3: cannot write"); });
  try {
    queue.finish();
    FAIL() << "the error was lost";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "frame 3: cannot write");
  }
  std::atomic<int> done = 0;
  queue.submit([&](int) { ++done; });
  queue.finish();
  EXPECT_EQ(done, 1);
}

TEST(FrameWriter, SheetShowsEveryFrameUpToItsLimitThenAnEvenSpread) {
  const long cap = FrameWriter::MaxSheetCells;
  const struct {
    long frames;
    long every;  // shown frames are this far apart
  } cases[] = {{1, 1}, {cap, 1}, {cap * 2, 2}, {cap * 10, 10}};
  for (const auto& c : cases) {
    std::set<int> cells;
    long shown = 0;
    for (long i = 0; i < c.frames; ++i) {
      const int cell = FrameWriter::sheet_cell(i, c.frames);
      if (cell < 0) continue;
      ++shown;
      cells.insert(cell);
      EXPECT_EQ(i % c.every, 0) << c.frames << " frames: frame " << i;
    }
    EXPECT_EQ(shown, std::min(c.frames, cap)) << c.frames << " frames";
    EXPECT_EQ(static_cast<long>(cells.size()), shown) << c.frames << " frames: each cell once";
    EXPECT_EQ(*cells.rbegin(), shown - 1) << c.frames << " frames: no cell left empty";
  }
  // Past the limit by a little, every cell is still used once.
  std::set<int> cells;
  for (long i = 0; i < cap + 7; ++i) cells.insert(FrameWriter::sheet_cell(i, cap + 7));
  cells.erase(-1);
  EXPECT_EQ(static_cast<long>(cells.size()), cap);
  EXPECT_EQ(FrameWriter::sheet_cell(cap + 7, cap + 7), -1);
}

struct Instruments {
  Trace trace;
  Panel panel{trace};
  Instruments() {
    panel.add_gauge("inst", TEST_INSTRUMENTS_MODULE);
    panel.start();
  }
  ~Instruments() { panel.stop(); }
  static PanelLayout layout() { return plain_layout({{"inst", TEST_INSTRUMENTS_MODULE}}); }
};

// A folder of this run's own, so that two builds testing at once never share one.
fs::path fresh_folder(const std::string& name) {
  std::string pattern = (fs::temp_directory_path() / name).string() + "_XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a folder from " + pattern);
  return pattern;
}

// Built by appending: GCC 12 at -O3 warns falsely about "f" + std::to_string(i).
std::string label(int i) {
  std::string s = "f";
  s += std::to_string(i);
  return s;
}

TEST(FrameWriter, FramesReadBackAsDrawnAndTheSheetHasACellEach) {
  const fs::path dir = fresh_folder("panelsim_frame_writer_test");
  Instruments run;
  PanelPainter painter(Instruments::layout());
  std::vector<RgbaImage> drawn;
  {
    FrameWriter frames(dir.string(), (dir / "sheet.png").string(), 5,
                       std::make_unique<PanelPainter>(Instruments::layout()));
    for (int i = 0; i < 5; ++i) {
      run.panel.simulator().set_variable(61, 60 + 40 * i);
      run.panel.tick();
      drawn.push_back(painter.draw(run.panel));
      frames(run.panel, label(i));
    }
    frames.finish();
  }
  for (int i = 0; i < 5; ++i) {
    // Frame i is numbered i + 1, with zero padding: "0001_f0.png".
    std::string file = "000";
    file += std::to_string(i + 1);
    file += "_";
    file += label(i);
    file += ".png";
    EXPECT_EQ(read_png((dir / file).string()).pixels, drawn[i].pixels) << "frame " << i;
  }
  std::vector<SheetFrame> all;
  for (int i = 0; i < 5; ++i) all.push_back({&drawn[i], label(i)});
  EXPECT_EQ(read_png((dir / "sheet.png").string()).pixels, contact_sheet(all).pixels);
  fs::remove_all(dir);
}

// A frame the panel draws exactly as the one before is written from that one's bytes: every
// file still reads back as drawn under its own number, and the sheet as made from the frames
// drawn, through runs of repeats and the changes between them; also with many more frames than
// may wait to be written at once, where a thread takes its next still while the frames before
// its own are still to be written.
TEST(FrameWriter, RepeatedFramesAndTheChangesBetweenThemReadBackAsDrawn) {
  std::vector<int> in_threes;
  for (int i = 0; i < 150; ++i) in_threes.push_back(40 + 7 * (i / 3 % 30));
  const struct {
    const char* what;
    std::vector<int> airspeeds;
    std::size_t repeat, change;  // a frame drawn as the one before it, one drawn otherwise
  } cases[] = {
      {"repeats and changes", {60, 60, 60, 140, 140, 60, 200}, 1, 5},
      {"many more than wait, in threes", in_threes, 2, 3},
  };
  for (const auto& c : cases) {
    const fs::path dir = fresh_folder("panelsim_frame_writer_repeats");
    Instruments run;
    PanelPainter painter(Instruments::layout());
    std::vector<RgbaImage> drawn;
    const int count = static_cast<int>(c.airspeeds.size());
    {
      FrameWriter frames(dir.string(), (dir / "sheet.png").string(), count,
                         std::make_unique<PanelPainter>(Instruments::layout()));
      for (int i = 0; i < count; ++i) {
        run.panel.simulator().set_variable(61, c.airspeeds[static_cast<std::size_t>(i)]);
        run.panel.tick();
        drawn.push_back(painter.draw(run.panel));
        frames(run.panel, label(i));
      }
      frames.finish();
    }
    ASSERT_EQ(drawn[c.repeat - 1].pixels, drawn[c.repeat].pixels) << c.what << ": the fixture does not repeat";
    ASSERT_NE(drawn[c.change - 1].pixels, drawn[c.change].pixels) << c.what << ": the fixture does not change";
    std::vector<SheetFrame> all;
    for (int i = 0; i < count; ++i) {
      char number[16];
      std::snprintf(number, sizeof number, "%04d_", i + 1);  // "0001_f0.png"
      const fs::path file = dir / (number + label(i) + ".png");
      EXPECT_EQ(read_png(file.string()).pixels, drawn[static_cast<std::size_t>(i)].pixels) << c.what << ": " << file;
      all.push_back({&drawn[static_cast<std::size_t>(i)], label(i)});
    }
    EXPECT_EQ(read_png((dir / "sheet.png").string()).pixels, contact_sheet(all).pixels) << c.what;
    fs::remove_all(dir);
  }
}

// A replay's sheet has a cell for every frame it writes: the labelled ones and those of the
// frames rule, in the order taken, each labelled.
TEST(FrameWriter, TheSheetOfAPlanShowsItsLabelledAndItsRuleFrames) {
  const fs::path dir = fresh_folder("panelsim_frame_writer_plan");
  Plan plan;
  plan.gauges.push_back({"inst", TEST_INSTRUMENTS_MODULE, 0, 0});
  plan.steps = {SetStep{61, 120}, UpdateStep{1}, FrameStep{"climb"}, SetStep{61, 300}, UpdateStep{5}};
  plan.frame_every = 2;
  ASSERT_EQ(plan.frame_count(), 4);
  std::vector<RgbaImage> drawn;
  std::vector<std::string> labels;
  {
    FrameWriter frames(dir.string(), (dir / "sheet.png").string(), plan.frame_count(),
                       std::make_unique<PanelPainter>(plain_layout(plan.gauges)));
    PanelPainter painter(plain_layout(plan.gauges));
    PlanHooks hooks;
    hooks.resolve_module = [](const std::string& module) { return module; };
    hooks.frame = [&](Panel& panel, const std::string& label) {
      drawn.push_back(painter.draw(panel));
      labels.push_back(label);
      frames(panel, label);
    };
    Trace trace;
    run_plan(plan, trace, hooks);
    frames.finish();
  }
  EXPECT_EQ(labels, (std::vector<std::string>{"climb", "update_2", "update_4", "update_6"}));
  std::vector<SheetFrame> all;
  for (std::size_t i = 0; i < drawn.size(); ++i) all.push_back({&drawn[i], labels[i]});
  const RgbaImage sheet = read_png((dir / "sheet.png").string());
  EXPECT_EQ(sheet.width, contact_sheet(all).width);
  EXPECT_EQ(sheet.pixels, contact_sheet(all).pixels);
  fs::remove_all(dir);
}

// A still is drawn as the panel stood when it was taken, after the panel has moved on and its
// module has been unloaded (another thread draws stills while the run goes on).
TEST(PanelStill, DrawsThePanelAsItWasTakenAfterTheGaugeIsGone) {
  Instruments run;
  run.panel.simulator().set_variable(61, 20);
  run.panel.simulator().set_variable(24, 0x1234);
  run.panel.tick();
  const RgbaImage then = PanelPainter(Instruments::layout()).draw(run.panel);
  StillCamera camera;
  const PanelStill still = camera.take(run.panel);
  run.panel.simulator().set_variable(61, 80);
  run.panel.simulator().set_variable(24, 0x4321);
  run.panel.tick();
  ASSERT_NE(PanelPainter(Instruments::layout()).draw(run.panel).pixels, then.pixels) << "the fixture did not change";
  run.panel.remove_gauge("inst");
  EXPECT_EQ(PanelPainter(Instruments::layout()).draw(still.views()).pixels, then.pixels);
}

// Two stills draw alike only when nothing drawn differs: a tick that changes nothing keeps
// them alike; a moved needle, a changed text or a gauge taken off does not.
TEST(PanelStill, DrawsAsTheStillBeforeOnlyWhenNothingDrawnChanged) {
  struct Case {
    const char* change;
    std::function<void(Instruments&)> apply;
    bool alike;
  };
  const std::vector<Case> cases = {
      {"nothing", [](Instruments&) {}, true},
      {"airspeed", [](Instruments& r) { r.panel.simulator().set_variable(61, 80); }, false},
      {"radio frequency", [](Instruments& r) { r.panel.simulator().set_variable(24, 0x4321); }, false},
      {"gauge removed", [](Instruments& r) { r.panel.remove_gauge("inst"); }, false},
  };
  for (const Case& c : cases) {
    Instruments run;
    run.panel.simulator().set_variable(61, 20);
    run.panel.simulator().set_variable(24, 0x1234);
    run.panel.tick();
    StillCamera camera;
    const PanelStill before = camera.take(run.panel);
    c.apply(run);
    run.panel.tick();
    EXPECT_EQ(camera.take(run.panel).draws_as(before), c.alike) << c.change;
  }
}

// Frames are written strictly in their order, whichever thread finishes first: one that
// cannot be written is the one error, the frames before it are there and none after it.
TEST(FrameWriter, NoFrameIsWrittenAfterOneThatCannotBe) {
  const fs::path dir = fresh_folder("panelsim_frame_writer_order");
  fs::create_directory(dir / "0007_f6.png");  // where frame 7 goes: it cannot be renamed there
  Instruments run;
  const int frames_in_plan = 40;
  std::string fault;
  try {
    FrameWriter frames(dir.string(), (dir / "sheet.png").string(), frames_in_plan,
                       std::make_unique<PanelPainter>(Instruments::layout()));
    for (int i = 0; i < frames_in_plan; ++i) {
      run.panel.tick();
      frames(run.panel, label(i));
    }
    frames.finish();
  } catch (const PngError& e) {
    fault = e.what();
  }
  EXPECT_EQ(fault, (dir / "0007_f6.png").string() + ": cannot write: Is a directory");
  std::set<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) files.insert(e.path().filename().string());
  EXPECT_EQ(files, (std::set<std::string>{"0001_f0.png", "0002_f1.png", "0003_f2.png", "0004_f3.png", "0005_f4.png",
                                          "0006_f5.png", "0007_f6.png"}));
  fs::remove_all(dir);
}

TEST(FrameWriter, AFrameThatCannotBeWrittenIsAnErrorNamingIt) {
  Instruments run;
  run.panel.tick();
  FrameWriter frames("/nonexistent-dir", "/nonexistent-dir/sheet.png", 1,
                     std::make_unique<PanelPainter>(Instruments::layout()));
  frames(run.panel, "f0");
  try {
    frames.finish();
    FAIL() << "no error";
  } catch (const PngError& e) {
    EXPECT_EQ(std::string(e.what()), "/nonexistent-dir/0001_f0.png: cannot write: No such file or directory");
  }
}

// A gauge taken off the panel (its module no longer loads) leaves its place empty; the others
// are drawn as ever, in a window of a fixed size as around the gauges.
TEST(PanelPainter, AGaugeOffThePanelIsLeftOutAndTheRestDrawn) {
  Instruments run;
  run.panel.tick();
  for (const std::optional<PanelExtent> size : {std::optional<PanelExtent>(), std::optional(PanelExtent{300, 280})}) {
    PanelLayout alone = Instruments::layout();
    alone.size = size;
    PanelLayout with_gone = alone;
    with_gone.gauges.insert(with_gone.gauges.begin(), {"gone", 0, 0, 600, 600, "gone.so"});
    with_gone.gauges.push_back({"gone_too", 10, 10, std::nullopt, std::nullopt, ""});
    const RgbaImage expected = PanelPainter(alone).draw(run.panel);
    const RgbaImage drawn = PanelPainter(with_gone).draw(run.panel);
    EXPECT_EQ(drawn.width, expected.width);
    EXPECT_EQ(drawn.height, expected.height);
    EXPECT_EQ(drawn.pixels, expected.pixels);
  }
}

// Drawn into the kept picture, gauge by gauge as they change, the panel is the one drawn whole at
// every step: a needle turning under a placeholder that overlaps a scaled copy, a gauge turned
// placeholder, the panel dimmed.
TEST(PanelPainter, ChangesDrawnIntoTheKeptPictureAreThePanelDrawnWhole) {
  Instruments run;
  PanelLayout layout = Instruments::layout();
  layout.gauges.push_back({"inst", 120, 60, 150, std::nullopt, ""});
  layout.gauges.push_back({"missing", 200, 100, 120, 90, "", "missing.so: not found"});
  layout.size = PanelExtent{400, 300};
  PanelPainter kept(layout);
  struct Step {
    const char* what;
    double reading;  // of the needle: 100 is straight down
    double brightness;
    bool placeholder;
  };
  const Step steps[] = {
      {"first", 10, 1, false},        {"unchanged", 10, 1, false}, {"the needle turned", 40, 1, false},
      {"turned again", 60, 1, false}, {"dimmed", 60, 0.4, false},  {"a gauge turned placeholder", 80, 0.4, true},
      {"and on", 30, 0.4, true}};
  for (const Step& step : steps) {
    run.panel.simulator().set_variable(61, step.reading);
    run.panel.brightness = step.brightness;
    run.panel.tick();
    if (step.placeholder) kept.show_placeholder("inst", "inst: stopped");
    PanelPainter whole(layout);
    if (step.placeholder) whole.show_placeholder("inst", "inst: stopped");
    const std::vector<PanelBox> areas = kept.draw_changes(run.panel);
    EXPECT_EQ(kept.picture().pixels, whole.draw(run.panel).pixels) << step.what;
    EXPECT_EQ(areas.empty(), std::string(step.what) == "unchanged") << step.what;
  }
}

}  // namespace
