"""`panelsim live` on a real 32-bit module, run by the runner under Wine: a press on the
transfer button swaps the frequencies (the key event in the live trace), frames reach the page's
stream, and Ctrl-C ends the server and its runner.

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
end = time.monotonic() + 10
while frames < 2 and time.monotonic() < end:
    frames += events.fp.readline().startswith(b"event: frame")
stream.close()
if frames < 2:
    failures.append("no frames from the runner's gauge")

post({"do": "press", "x": 128, "y": 74})  # the transfer button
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
print(f"{3 - min(3, len(failures))} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
