// A panel composed again only where it changed is the panel composed whole, pixel for pixel,
// and says where it drew; a gauge's frame is drawn again only when something in it changed.
#include "draw/panel_canvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "draw/frame_memo.h"
#include "draw/panel_compositor.h"

namespace panelsim {
namespace {

// A gauge picture with clear, half-clear and solid pixels, so overlaps mix.
RgbaImage gauge_picture(int w, int h, std::uint32_t shade) {
  // The subtraction is unsigned, so shade must not exceed 200 or the blue part wraps round.
  RgbaImage image(w, h, rgba(shade, 40, 200 - shade, 255));
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if ((x + y) % 5 == 0) image.at(x, y) = 0;
      // This runs after the clearing above and wins where both hold: at (2, 18) the sum 20 clears
      // the pixel, then the product 36 leaves 1 over 7 and makes it half-clear.
      if ((x * y) % 7 == 1) image.at(x, y) = rgba(250, shade, 10, 120);
    }
  }
  return image;
}

// A gauge as the tests keep it: its own picture and the panel position of its top left corner,
// which may put part of it off the panel.
struct Gauge {
  RgbaImage picture;
  int x, y;
};

// Gives one layer per gauge, in order, with the gauge's index as its first argument. Only the
// gauge at index redrawn is marked as drawn again; an index past the end marks none.
std::vector<CanvasLayer> layers_of(const std::vector<Gauge>& gauges, std::size_t redrawn) {
  std::vector<CanvasLayer> layers;
  for (std::size_t i = 0; i < gauges.size(); ++i) {
    layers.push_back(picture_layer(i, gauges[i].picture, gauges[i].x, gauges[i].y, i == redrawn));
  }
  return layers;
}

// The reference result: the same gauges put together from nothing by compose_panel, with no memory
// of an earlier picture.
RgbaImage composed_whole(const std::vector<Gauge>& gauges, int w, int h, Rgba ground) {
  std::vector<PanelPlacement> places;
  // The loop variable has to be a reference, because the placement keeps the address of the
  // picture; gauges must stay unchanged until compose_panel returns.
  for (const Gauge& g : gauges) places.push_back({&g.picture, g.x, g.y, g.picture.width, g.picture.height});
  return compose_panel(w, h, places, ground);
}

TEST(PanelCanvas, ComposesOnlyWhatChangedAndAsAWhole) {
  // Matches no gauge index, so no layer is marked as drawn again.
  constexpr std::size_t None = 99;
  constexpr Rgba Ground = rgba(48, 48, 48);
  // One change to the gauges and the areas compose must report for it. Changes add up: each step
  // starts from the gauges and the canvas the step before left.
  struct Step {
    const char* what;
    void (*change)(std::vector<Gauge>&);
    std::size_t redrawn;
    std::vector<PixelRect> areas;
  };
  // Areas are clipped to the 90 x 60 panel. The third gauge is 40 wide: at x 60 only 30 columns
  // fit, at x 50 all 40 do. The second, 25 high, keeps 15 rows at y 45.
  const Step steps[] = {
      {"the first compose", [](std::vector<Gauge>&) {}, None, {{0, 0, 90, 60}}},
      {"nothing changed", [](std::vector<Gauge>&) {}, None, {}},
      {"a gauge drawn again, under another",
       [](std::vector<Gauge>& g) { g[0].picture = gauge_picture(30, 30, 90); },
       0,
       {{5, 5, 30, 30}}},
      {"a gauge moved: where it was and where it is",
       [](std::vector<Gauge>& g) { g[2].x = 50; },
       None,
       {{60, 20, 30, 25}, {50, 20, 40, 25}}},
      {"a gauge partly off the panel, clipped",
       [](std::vector<Gauge>& g) { g[1].y = 45; },
       None,
       {{20, 15, 25, 25}, {20, 45, 25, 15}}},
      {"a gauge gone: all again", [](std::vector<Gauge>& g) { g.pop_back(); }, None, {{0, 0, 90, 60}}},
  };
  // The first two overlap in columns 20 to 34 and rows 15 to 34, so drawing the first again must
  // also bring back the second on top of it.
  std::vector<Gauge> gauges = {
      {gauge_picture(30, 30, 10), 5, 5}, {gauge_picture(25, 25, 60), 20, 15}, {gauge_picture(40, 25, 150), 60, 20}};
  PanelCanvas canvas;
  for (const Step& step : steps) {
    step.change(gauges);
    const std::vector<CanvasLayer> layers = layers_of(gauges, step.redrawn);
    EXPECT_EQ(canvas.compose(layers, nullptr, Ground, 90, 60), step.areas) << step.what;
    // Compared even when no area was reported, since the picture must then still hold the earlier
    // result.
    EXPECT_EQ(canvas.picture().pixels, composed_whole(gauges, 90, 60, Ground).pixels) << step.what;
  }
}

TEST(PanelCanvas, ABackgroundShowsUnderWhatIsComposedAgain) {
  RgbaImage background = gauge_picture(70, 50, 200);
  std::vector<Gauge> gauges = {{gauge_picture(30, 30, 10), 5, 5}, {gauge_picture(20, 20, 80), 25, 20}};
  PanelCanvas canvas;
  // Width and height are 0 here, yet the picture must come out with the background's 70 x 50
  // pixels.
  canvas.compose(layers_of(gauges, 99), &background, 0, 0, 0);
  // The new picture has clear pixels too, so remains of the old one would show unless the
  // background is put back first.
  gauges[1].picture = gauge_picture(20, 20, 30);
  canvas.compose(layers_of(gauges, 1), &background, 0, 0, 0);
  RgbaImage expected = background;
  for (const Gauge& g : gauges) place_image(expected, g.picture, g.x, g.y);
  EXPECT_EQ(canvas.picture().pixels, expected.pixels);
}

TEST(FrameMemo, ChangedWhenAnythingDrawnFromChanged) {
  // Two lists made alike but stored apart: changing from one to the other must count as a change.
  const std::vector<ElementDescription> elements(2), others(2);
  std::vector<ElementState> states(2);
  // States are captured by reference, so each frame made here sees the edits done just before it.
  const auto frame = [&](const std::vector<ElementDescription>& e, double brightness) {
    return GaugeFrame{e, states, nullptr, brightness};
  };
  // The checks depend on their order, as each call to changed compares with the frame given to the
  // call before.
  FrameMemo memo;
  EXPECT_TRUE(memo.changed(frame(elements, 1), 1)) << "nothing remembered";
  EXPECT_FALSE(memo.changed(frame(elements, 1), 1)) << "the same again";
  states[1].needle_degrees = 12.5;
  EXPECT_TRUE(memo.changed(frame(elements, 1), 1)) << "a needle turned";
  states[0].text = "110.50";
  EXPECT_TRUE(memo.changed(frame(elements, 1), 1)) << "a text";
  EXPECT_TRUE(memo.changed(frame(elements, 0.5), 1)) << "the panel dimmed";
  EXPECT_TRUE(memo.changed(frame(others, 0.5), 1)) << "another module's elements";
  EXPECT_FALSE(memo.changed(frame(others, 0.5), 1));
  EXPECT_TRUE(memo.changed(frame(others, 0.5), 2)) << "the module loaded again, its records where they were";
  memo.forget();
  EXPECT_TRUE(memo.changed(frame(others, 0.5), 2)) << "forgotten";
}

// Values that compare equal but may draw apart count as changes; a NaN as itself does not.
TEST(FrameMemo, StatesAreComparedBitForBit) {
  const std::vector<ElementDescription> elements(1);
  std::vector<ElementState> states(1);
  const GaugeFrame frame{elements, states, nullptr, 1};
  FrameMemo memo;
  // Only fills the memo, so that the next call has a state to compare with.
  memo.changed(frame, 1);
  // -0.0 == 0.0 is true, so comparing with == would miss this change.
  states[0].needle_degrees = -0.0;
  EXPECT_TRUE(memo.changed(frame, 1)) << "-0 after 0";
  // A NaN is unequal to itself, so comparing with == would report a change at each call.
  states[0].moving_y = std::nan("");
  EXPECT_TRUE(memo.changed(frame, 1));
  EXPECT_FALSE(memo.changed(frame, 1)) << "the same NaN again";
}

}  // namespace
}  // namespace panelsim
