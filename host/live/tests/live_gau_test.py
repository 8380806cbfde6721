"""`panelsim live` on a real 32-bit module, run by the runner under Wine, from a folder whose
name has a space: frames reach the page's stream, the layout shows the module's mouse areas and
the variables it reads, a press on the transfer button swaps the frequencies (the key event in
the live trace), a rewritten module file is loaded again in the runner, the recording replays
to the live trace, a file that no longer loads shows its error, and Ctrl-C ends the server and
its runner.

A module that faults inside the runner leaves the panel with its error shown, and the other
gauge runs on.

live_gau_test.py PANELSIM RUNNER GAU_MODULE FAULTING_GAU_MODULE WORKDIR"""

import http.client
import json
import os
import shutil
import subprocess
import sys
import time

from live_process import LiveProcess, copy_file, wait_until

panelsim, runner, module, faulting, work = sys.argv[1:6]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(os.path.join(work, "my gauges"))
gau = os.path.join(work, "my gauges", os.path.basename(module))
shutil.copyfile(module, gau)
live = LiveProcess(panelsim, [gau, "--runner", runner, "--trace", "live.csv"], cwd=work)
failures = []


def children(pid):
    found = set()
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            found.update(int(c) for c in f.read().split())
    return found


def post(body):
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.request("POST", "/api/input", body=json.dumps(body), headers=live.headers)
    connection.getresponse().read()
    connection.close()


def rows():
    with open(os.path.join(work, "live.csv")) as f:
        return f.read().splitlines()


def swaps():
    return [r for r in rows() if ",key," in r and r.endswith(",0x100AC nav1_swap")]


class Events:
    """The page's event stream: the latest state and layout as they come."""

    def __init__(self):
        self.connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
        self.connection.request("GET", "/events", headers=live.headers)
        self.stream = self.connection.getresponse()
        self.state, self.layout = {}, {}

    def wait(self, condition, timeout, what):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            line = self.stream.fp.readline()
            for name in ("state", "layout"):
                if line.startswith(f"event: {name}".encode()):
                    setattr(self, name, json.loads(self.stream.fp.readline().decode().removeprefix("data: ")))
            if condition(self):
                return
        raise AssertionError(f"timed out after {timeout} s waiting for {what}")

    def close(self):
        self.connection.close()


stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
stream.request("GET", "/events", headers=live.headers)
events = stream.getresponse()
frames = 0
layout = {}
end = time.monotonic() + 10
while (frames < 2 or not layout.get("spots")) and time.monotonic() < end:
    line = events.fp.readline()
    frames += line.startswith(b"event: frame")
    if line.startswith(b"event: layout"):
        layout = json.loads(events.fp.readline().decode().removeprefix("data: "))
stream.close()
if frames < 2:
    failures.append("no frames from the runner's gauge")
TRANSFER = (128, 74)
if not any(s["x"] <= TRANSFER[0] < s["x"] + s["width"] and s["y"] <= TRANSFER[1] < s["y"] + s["height"]
           for s in layout.get("spots", [])):
    failures.append(f"no mouse area over the transfer button in the layout: {layout.get('spots')}")
read = {v["name"] for v in layout.get("variables", [])}
if "nav1_active" not in read:
    failures.append(f"the layout lacks the NAV 1 active frequency among the variables read: {sorted(read)}")

post({"do": "press", "x": TRANSFER[0], "y": TRANSFER[1]})
post({"do": "release"})
try:
    wait_until(lambda: len(swaps()) == 1, 10, "the swap in the trace")
except AssertionError as e:
    failures.append(str(e))

# The module rewritten: loaded again in the runner, and it swaps again.
page = Events()
try:
    copy_file(module, gau)
    page.wait(lambda p: "reloaded" in p.state.get("message", ""), 10, "the reload message")
    post({"do": "press", "x": TRANSFER[0], "y": TRANSFER[1]})
    post({"do": "release"})
    wait_until(lambda: len(swaps()) == 2, 10, "the swap of the module loaded again")
except AssertionError as e:
    failures.append(str(e))

# A file that no longer loads: its error shown; a good one again brings the gauge back. (A
# library cut short is taken for one still being written: the gauge runs on until it is whole.)
try:
    with open(gau + ".new", "wb") as out:
        out.write(b"plain text, not a module\n")
    os.replace(gau + ".new", gau)
    page.wait(lambda p: any(g.get("error") for g in p.layout.get("gauges", [])), 10, "the load error")
    copy_file(module, gau)
    page.wait(lambda p: p.layout.get("gauges") and not any(g.get("error") for g in p.layout["gauges"]), 10,
              "the gauge back")
except AssertionError as e:
    failures.append(str(e))

# A module written in place slowly, pausing 0.8 s mid-file: the gauge runs on, then the whole
# file is loaded.
try:
    with open(module, "rb") as f:
        whole = f.read()
    with open(gau, "wb") as out:
        out.write(whole[:len(whole) // 2])
        out.flush()
        page.wait(lambda p: "loads once it is whole" in p.state.get("message", ""), 5, "the half file passed by")
        time.sleep(0.8)
        if not live.running() or any(g.get("error") for g in page.layout["gauges"]):
            failures.append(f"a half-written module: running {live.running()}, layout {page.layout['gauges']}")
        out.write(whole[len(whole) // 2:])
    page.wait(lambda p: "reloaded" in p.state.get("message", ""), 10, "the slowly written module loaded")
except AssertionError as e:
    failures.append(str(e))

# The recording, with its reloads and the time the gauge was off, replays to the live trace.
post({"do": "pause", "on": True})
time.sleep(0.3)
connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=20)
connection.request("POST", "/api/record", headers=live.headers)
recorded = json.loads(connection.getresponse().read())
connection.close()
replay = subprocess.run([panelsim, "replay", recorded["path"], "-o", os.path.join(work, "replay"), "--runner", runner],
                        capture_output=True, text=True, timeout=60)
if replay.returncode != 0:
    failures.append(f"the recording does not replay: {replay.stderr.strip()}")
elif "reload:" not in recorded["scenario"] or "remove:" not in recorded["scenario"]:
    failures.append(f"the recording lacks the reload or the removal: {recorded['scenario']}")
else:
    with open(os.path.join(work, "replay", "trace.csv")) as f:
        replayed = f.read().splitlines()
    if replayed != rows():
        failures.append(f"the replay's trace ({len(replayed)} rows) differs from the live one ({len(rows())} rows)")
post({"do": "pause", "on": False})
page.close()

helpers = children(live.process.pid)
status = live.stop(timeout=20)
if status != 0:
    failures.append(f"Ctrl-C: exit status {status}")
left = [pid for pid in helpers if os.path.exists(f"/proc/{pid}")]
if left:
    failures.append(f"processes left running after Ctrl-C: {left}")
# A module whose update faults in the runner: it stops, with its error; the radio runs on.
live = LiveProcess(panelsim, [gau, faulting, "--runner", runner], cwd=work)
page = Events()
try:
    page.wait(lambda p: "stopped" in p.state.get("message", ""), 10, "the faulting gauge stopped")
    if "faulted" not in page.state["message"]:
        failures.append(f"the stop does not say the routine faulted: {page.state['message']}")
    update = page.state.get("update", 0)
    page.wait(lambda p: p.state.get("update", 0) > update + 9, 10, "updates after the fault")
except AssertionError as e:
    failures.append(str(e))
page.close()
if live.stop(timeout=20) != 0:
    failures.append("Ctrl-C after a fault: not a clean end")

for f in failures:
    print("FAILED:", f)
print(f"{11 - min(11, len(failures))} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
