"""`panelsim live` given a real 32-bit module of two gauges, run by the runner under Wine: the
layout holds both of its gauges side by side, and the two share the module's storage (its lamp
shows once its face has been clicked), as in the simulator.

live_gau_pair_test.py PANELSIM RUNNER SHARED_PAIR_GAU WORKDIR"""

import os
import shutil
import sys

from live_process import TracedLive, first_event, wait_until

panelsim, runner, module, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
gau = os.path.join(work, os.path.basename(module))
shutil.copyfile(module, gau)
live = TracedLive(panelsim, [gau, "--runner", runner], cwd=work)
failures = live.failures
try:
    layout = first_event(live, "layout")
    placed = [(g["name"], g["x"], g["width"]) for g in layout["gauges"]]
    if placed != [("pair_face", 0, 160), ("pair_lamp", 168, 120)]:
        failures.append(f"the module's gauges as placed: {placed}")
    wait_until(lambda: any(r.startswith("1,pair_lamp,1,visible,0") for r in live.rows()), 60, "the lamp, dark")
    status, reply = live.post("/api/input", {"do": "press", "x": 15, "y": 15})  # the face's area
    live.post("/api/input", {"do": "release"})
    if status not in (200, 204):
        failures.append(f"the press: {status} {reply!r}")
    wait_until(lambda: any(",pair_lamp,1,visible,1," in r for r in live.rows()), 60,
               "the lamp lit by the click on the face of its module")
except AssertionError as e:
    failures.append(str(e))
finally:
    if live.stop() != 0:
        failures.append("live did not end cleanly at Ctrl-C")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
