"""`panelsim live` on the test aircraft's main window: the gauges whose modules are not there
stay placeholders, each named once on stderr as `panel` names it, and the rest runs: a press on
the NAV 1 head (drawn at 0.91 of its size, from ..\\..\\Shared Gauges) reaches it, and the
recording replays to the live trace. With --strict it refuses the window as `panel --strict`
does, with the same lines, and serves nothing.

live_aircraft_test.py PANELSIM FIXTURE_AIRCRAFT EXPECTED_STDERR WORKDIR MODULE..."""

import http.client
import json
import os
import subprocess
import sys

from live_process import TracedLive, replay_fault, wait_until

panelsim, fixture, expected, work, *modules = sys.argv[1:]
subprocess.run([fixture, work, *modules], check=True, stdout=subprocess.DEVNULL)
cfg = "Aircraft/VQ 727-200/panel/panel.cfg"
live = TracedLive(panelsim, [cfg, "--gauges", "Gauges"], cwd=work)
host, failures, post, rows = live.headers, live.failures, live.post, live.rows

stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
stream.request("GET", "/events", headers=host)
events = stream.getresponse()
# A page gets the whole picture at once; more frames only while something moves, and the window
# holds still within moments, so a page that comes later may see no second one.
layout, frames = {}, 0
while frames < 1 or not layout:
    line = events.fp.readline()
    frames += line.startswith(b"event: frame")
    if line.startswith(b"event: layout"):
        layout = json.loads(events.fp.readline().decode().removeprefix("data: "))
stream.close()
running = sorted(g["name"] for g in layout.get("gauges", []))
if running != ["gauge00", "gauge04", "gauge08", "gauge19", "gauge20"]:
    failures.append(f"the gauges that run: {running}")
if (layout.get("width"), layout.get("height")) != (1024, 576):
    failures.append(f"the window's size: {layout.get('width')} x {layout.get('height')}")

# NAV 1's standby-down knob, gauge pixel (83, 113), in its 136 x 149 box at (24, 412).
post("/api/input", {"do": "press", "x": 24 + round(83 * 136 / 149), "y": 412 + round(113 * 149 / 163)})
post("/api/input", {"do": "release"})
post("/api/input", {"do": "pause", "on": True})
try:
    wait_until(lambda: any(",gauge19,,click," in r for r in rows()), 5, "the click in the trace")
except AssertionError as e:
    failures.append(str(e))
status, reply = post("/api/record")
recorded = json.loads(reply)["path"] if status == 200 else ""
fault = replay_fault(panelsim, recorded, os.path.join(work, "replay"), os.path.join(work, "Gauges"), rows(), 300)
if fault:
    failures.append(fault)
if live.stop() != 0:
    failures.append("Ctrl-C did not end it cleanly")
stderr = live.process.stderr.read()
if stderr != open(expected).read():
    failures.append(f"the warnings on stderr:\n{stderr}")

strict = [subprocess.run([panelsim, *command, cfg, "--gauges", "Gauges", "--strict"], cwd=work, capture_output=True,
                         text=True, timeout=30) for command in (["live"], ["panel", "-o", "strict.png"])]
if [s.returncode for s in strict] != [4, 4] or strict[0].stderr != strict[1].stderr or not strict[0].stderr:
    failures.append(f"live --strict as panel --strict: {[(s.returncode, s.stderr) for s in strict]}")
if "http://" in strict[0].stdout:
    failures.append(f"live --strict served the refused window: {strict[0].stdout}")
for f in failures:
    print("FAILED:", f)
print(f"{8 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
