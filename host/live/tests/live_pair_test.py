"""`panelsim live` given one module of two gauges twice (the twin, or the real 32-bit module
run by the runner under Wine): the layout holds its four gauges side by side; the gauges of one
placement share its storage (its lamp shows once its face has been clicked), the second
placement runs from a copy of its own (its lamp stays dark), as in the simulator; and the
recording replays to the live trace.

live_pair_test.py PANELSIM MODULE WORKDIR [RUNNER]"""

import http.client
import json
import os
import shutil
import subprocess
import sys
import time

from live_process import TracedLive, first_event, trace_rows, wait_until

panelsim, module, work = sys.argv[1:4]
runner = ["--runner", sys.argv[4]] if len(sys.argv) > 4 else []
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
copy = os.path.join(work, os.path.basename(module))
shutil.copyfile(module, copy)
live = TracedLive(panelsim, [copy, copy, *runner], cwd=work)
failures = live.failures
try:
    layout = first_event(live, "layout")
    placed = [(g["name"], g["x"], g["width"]) for g in layout["gauges"]]
    if placed != [("pair_face", 0, 160), ("pair_lamp", 168, 120), ("pair_face_2", 296, 160),
                  ("pair_lamp_2", 464, 120)]:
        failures.append(f"the module's gauges as placed: {placed}")
    wait_until(lambda: any(r.startswith("1,pair_lamp_2,1,visible,0") for r in live.rows()), 60, "the lamps, dark")
    status, reply = live.post("/api/input", {"do": "press", "x": 15, "y": 15})  # the first face's area
    live.post("/api/input", {"do": "release"})
    if status not in (200, 204):
        failures.append(f"the press: {status} {reply!r}")
    wait_until(lambda: any(",pair_lamp,1,visible,1" in r for r in live.rows()), 60,
               "the lamp lit by the click on the face of its module")
    time.sleep(0.3)
    if any(",pair_lamp_2,1,visible,1" in r for r in live.rows()):
        failures.append("the second placement's lamp lit by the first placement's face")

    # The recording replays to the live trace, the module placed twice in the replay too.
    live.post("/api/input", {"do": "pause", "on": True})
    time.sleep(0.3)
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=20)
    connection.request("POST", "/api/record", headers=live.headers)
    recorded = json.loads(connection.getresponse().read())
    connection.close()
    out = os.path.join(work, "replay")
    replay = subprocess.run([panelsim, "replay", recorded["path"], "-o", out, *runner],
                            capture_output=True, text=True, timeout=90)
    if replay.returncode != 0:
        failures.append(f"the recording does not replay: {replay.stderr.strip()}")
    else:
        replayed, rows = trace_rows(os.path.join(out, "trace.csv")), live.rows()
        if replayed != rows:
            failures.append(f"the replay's trace ({len(replayed)} rows) differs from the live one ({len(rows)} rows)")
except AssertionError as e:
    failures.append(str(e))
finally:
    if live.stop() != 0:
        failures.append("live did not end cleanly at Ctrl-C")

for f in failures:
    print("FAIL:", f)
sys.exit(1 if failures else 0)
