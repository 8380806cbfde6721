"""panelsim live and the files around it: a start that fails leaves nothing in the temporary
folder, the folders that dead sessions left there (of this naming or the earlier one) are
removed at the next start while a running session's is kept, and a module file written slowly,
pausing mid-file, never stops the server: the gauge runs the whole file once it is written.

live_files_test.py PANELSIM MODULE WORKDIR"""

import json
import os
import shutil
import subprocess
import sys
import time

from live_process import LiveProcess, first_event, post_json, wait_until, write_scenario

panelsim, module, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
temp = os.path.join(work, "tmp")  # the sessions' temporary folder, the test's own
os.makedirs(temp)
os.environ["TMPDIR"] = temp
nav = os.path.join(work, "nav1.so")
shutil.copyfile(module, nav)
write_scenario(os.path.join(work, "panel.yaml"), [("nav1", nav, 0, 0)])
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def dead_pid():
    """The number of a process that has ended."""
    p = subprocess.Popen(["true"])
    p.wait()
    return p.pid


# A start that fails leaves no folder behind.
failed = subprocess.run([panelsim, "live", "panel.yaml", "--trace", "/nonexistent/t.csv"], cwd=work,
                        capture_output=True, text=True, timeout=30)
check(failed.returncode != 0 and failed.stderr.count("\n") == 1 and "/nonexistent/t.csv" in failed.stderr,
      f"a failed start: exit {failed.returncode}, stderr {failed.stderr!r}")
check(os.listdir(temp) == [], f"a failed start left {os.listdir(temp)} in the temporary folder")

# Folders of dead sessions go at the next start; a running session's stays.
first = LiveProcess(panelsim, ["panel.yaml"], cwd=work)
running = os.listdir(temp)
stale = [f"panelsim-live-{dead_pid()}-Ab12Cd", "panelsim-live-Zx81Qr"]  # the earlier naming had no process
for name in stale:
    os.makedirs(os.path.join(temp, name, "1"))
    with open(os.path.join(temp, name, "1", "nav1.so"), "wb") as f:
        f.write(b"a copy")
second = LiveProcess(panelsim, ["panel.yaml"], cwd=work)
left = os.listdir(temp)
check(all(name not in left for name in stale), f"stale folders kept: {left}")
check(all(name in left for name in running) and len(left) == len(running) + 1,
      f"the running session's folder {running}, then {left}")
check(second.stop() == 0, "the second session ends cleanly")


def layout(live):
    return first_event(live, "layout")


def nav_news(live):
    """The reloads and removes of nav1 in the session's recording, in order."""
    status, reply = post_json(live, "/api/record")
    lines = json.loads(reply)["scenario"].splitlines() if status == 200 else []
    return ["reload" if "reload: nav1" in line else "remove" for line in lines
            if "reload: nav1" in line or "remove: nav1" in line]


# A module written in place, slowly: half, a pause of 0.8 s, the rest. The half file is not
# loaded (the gauge runs on as it was); the whole one is, once.
with open(module, "rb") as f:
    whole = f.read()
with open(nav, "wb") as out:
    out.write(whole[:len(whole) // 2])
    out.flush()
    time.sleep(0.8)
    check(first.running(), "the server while the file is half written")
    out.write(whole[len(whole) // 2:])
try:
    wait_until(lambda: nav_news(first) != [], 5, "the gauge loaded again from the whole file")
    time.sleep(0.5)  # any later load would be seen by now
except AssertionError as e:
    failures.append(str(e))
check(nav_news(first) == ["reload"] and layout(first)["gauges"][0]["error"] == "",
      f"the slow writer's file: {nav_news(first)}, error {layout(first)['gauges'][0]['error']!r}")
check(first.running(), "the server after the slow writer")
check(first.stop() == 0, "the first session ends cleanly")
check(os.listdir(temp) == [], f"the sessions left {os.listdir(temp)} in the temporary folder")

for f in failures:
    print("FAILED:", f)
print(f"{10 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
