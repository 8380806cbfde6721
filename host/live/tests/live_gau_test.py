"""`panelsim live` on a real 32-bit module, run by the runner under Wine: frames reach the page's
stream, the layout shows the module's mouse areas and the variables it reads, a press on the
transfer button swaps the frequencies (the key event in the live trace), and Ctrl-C ends the
server and its runner.

live_gau_test.py PANELSIM RUNNER GAU_MODULE WORKDIR"""

import http.client
import json
import os
import shutil
import sys
import time

from live_process import LiveProcess, wait_until

panelsim, runner, module, work = sys.argv[1:5]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
live = LiveProcess(panelsim, [os.path.abspath(module), "--runner", runner, "--trace", "live.csv"], cwd=work)
host = {"Host": f"127.0.0.1:{live.port}"}
failures = []


def children(pid):
    found = set()
    for task in os.listdir(f"/proc/{pid}/task"):
        with open(f"/proc/{pid}/task/{task}/children") as f:
            found.update(int(c) for c in f.read().split())
    return found


def post(body):
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.request("POST", "/api/input", body=json.dumps(body), headers=host)
    connection.getresponse().read()
    connection.close()


def rows():
    with open(os.path.join(work, "live.csv")) as f:
        return f.read().splitlines()


stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
stream.request("GET", "/events", headers=host)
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
    wait_until(lambda: any(",key," in r and r.endswith(",0x100AC nav1_swap") for r in rows()), 10, "the swap in the trace")
except AssertionError as e:
    failures.append(str(e))

helpers = children(live.process.pid)
status = live.stop(timeout=20)
if status != 0:
    failures.append(f"Ctrl-C: exit status {status}")
left = [pid for pid in helpers if os.path.exists(f"/proc/{pid}")]
if left:
    failures.append(f"processes left running after Ctrl-C: {left}")
for f in failures:
    print("FAILED:", f)
print(f"{5 - min(5, len(failures))} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
