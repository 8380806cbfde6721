"""`panelsim live` on a panel.cfg window whose radio is drawn at twice its size: a press at a
panel pixel reaches the gauge pixel under it, and the recording (panel: and window:) replays to
the live trace. The window has nothing to warn of, so --strict runs it as it is. When the
window's second radio's module is overwritten with junk, its gauge leaves the panel and the
window goes on being drawn.

live_panel_cfg_test.py PANELSIM NAV1_MODULE WORKDIR"""

import http.client
import json
import os
import shutil
import sys
import time

from live_process import TracedLive, event_stream, replay_fault, wait_until

panelsim, module, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
# The second radio's module in the panel's own folder, where the window's modules are looked for first.
shutil.copy(module, os.path.join(work, "second_radio.so"))
with open(os.path.join(work, "panel.cfg"), "w", newline="\r\n") as cfg:
    cfg.write("[Window00]\nsize_mm=560,400\ngauge00=muor_radio_nav1!muor_radio_nav1, 40, 20, 298, 326\n"
              "gauge01=second_radio!muor_radio_nav1, 380, 20\n")
module_dir = os.path.dirname(os.path.abspath(module))
live = TracedLive(panelsim, ["panel.cfg", "--gauges", module_dir, "--strict"], cwd=work)
host, failures, post, rows = live.headers, live.failures, live.post, live.rows

# The transfer button, gauge pixel (128, 74), is at panel pixel (40 + 2 * 128, 20 + 2 * 74).
post("/api/input", {"do": "press", "x": 40 + 2 * 128 + 1, "y": 20 + 2 * 74 + 1})
post("/api/input", {"do": "release"})
post("/api/input", {"do": "pause", "on": True})
wait_until(lambda: any(",gauge00,,click," in r for r in rows()), 5, "the click in the trace")
clicks = [r for r in rows() if ",gauge00,,click," in r or ",gauge00,,miss," in r]
swaps = [r for r in rows() if ",gauge00,,key," in r and r.endswith(",0x100AC nav1_swap")]
if len(clicks) != 1 or ",click," not in clicks[0] or len(swaps) != 1:
    failures.append(f"the press on the scaled transfer button: {clicks}, swaps {swaps}")
status, reply = post("/api/record")
recorded = json.loads(reply)["path"] if status == 200 else ""
if "panel:" not in json.loads(reply).get("scenario", "") if status == 200 else True:
    failures.append(f"the recording names the panel.cfg: {reply[:200]!r}")
fault = replay_fault(panelsim, recorded, os.path.join(work, "replay"), module_dir, rows())
if fault:
    failures.append(fault)

# The second radio's module overwritten with junk: it stops loading and its gauge leaves the
# panel; the window dimmed afterwards is still drawn.
post("/api/input", {"do": "pause", "on": False})
with open(os.path.join(work, "second_radio.so.new"), "wb") as junk:
    junk.write(b"not a module")
os.replace(os.path.join(work, "second_radio.so.new"), os.path.join(work, "second_radio.so"))
stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
stream.request("GET", "/events", headers=host)
news = event_stream(stream.getresponse())
frame, layout, message = 0, None, ""
deadline = time.monotonic() + 10  # the stream's state events come on while nothing is drawn
try:
    for name, data in news:
        if time.monotonic() > deadline:
            break
        frame = data["number"] if name == "frame" else frame
        layout = data if name == "layout" else layout
        message = data["message"] if name == "state" else message
        if layout and layout["gauges"][1]["error"] and name == "state":
            break
    post("/api/input", {"do": "brightness", "value": 0.3})
    deadline = time.monotonic() + 5
    for name, data in news:
        if time.monotonic() > deadline:
            break
        message = data["message"] if name == "state" else message
        if name == "frame" and data["number"] > frame:
            frame = -1
            break
except (TimeoutError, OSError) as e:
    failures.append(f"after the second module broke: {e!r}, the message {message!r}")
stream.close()
if frame != -1 or message.startswith("drawing:"):
    failures.append(f"after the second module broke the window is drawn no more: {message!r}")

if live.stop() != 0:
    failures.append("Ctrl-C did not end it cleanly")
for f in failures:
    print("FAILED:", f)
print(f"{4 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
