// Scenarios: the human-written form of a replay, in YAML, compiled into a plan.
//
//   rate: 18                    # updates per second, for times written as "2.5s"
//   size: [400, 300]            # panel size in pixels (default: around the gauges)
//   gauges:
//     - {name: asi, module: vq727_asi, at: [0, 0]}
//   set: {61: 120, Light: 0}    # before the first update; a name sets a panel variable
//   timeline:                   # `at`: after that many updates (or "2.5s")
//     - {at: 10, set: {61: 250}}
//     - {at: 20, click: {gauge: asi, x: 30, y: 240}}          # one press: one call
//     - {at: 25, click: {gauge: asi, x: 30, y: 240, hold: 2s}} # repeats after half a second
//     - {at: 30, fail: {6: on}}
//     - {at: 40, brightness: 0.4}
//     - {at: 40, frame: dimmed}
//   updates: 100                # total updates (default: the last event's time)
//   frames: 25                  # also a frame every that many updates (optional)
//
// Instead of `gauges:`, `panel: PANEL_CFG` (relative to the scenario) and `window: N` (default
// 0) take the gauges of that panel.cfg window, each named by its key (gauge00, gauge01, ...).
#pragma once

#include <string>

#include "core/numbers.h"
#include "core/plan.h"

namespace panelsim {

struct Scenario {
  Plan plan;
  int width = 0, height = 0;  // 0: around the gauges
  std::string panel;          // the panel.cfg whose window is drawn, "" for a list of gauges
  int window = 0;
};

// Throws PlanError "file:line: what".
Scenario load_scenario(const std::string& path);
Scenario parse_scenario(const std::string& text, const std::string& file);
// The same scenario, its timeline compiled event by event as the run reaches it (Plan::stream),
// so that memory does not grow with its length; checked whole first, with the same errors.
// A timeline that is not a block list of mappings, or a file with anchors, is read whole.
Scenario stream_scenario(const std::string& path);

// VARIABLE=VALUE as a step: VARIABLE a token number (VALUE the host's own: 64=12288,
// 24=0x1030), a host variable's name (VALUE in its unit, within its range: mach=0.6,
// nav1_active=110.30) or else a panel variable's name. std::invalid_argument, saying what to
// write, for a value the variable cannot hold.
PlanStep setting_step(const std::string& variable, double value);

}  // namespace panelsim
