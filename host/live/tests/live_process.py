"""A `panelsim live` of the tests' own: started on a free port, its address read from what it
prints, stopped with Ctrl-C (SIGINT) and required to end cleanly."""

import atexit
import http.client
import json
import os
import re
import signal
import subprocess
import time


class LiveProcess:
    def __init__(self, panelsim, args, cwd):
        self.process = subprocess.Popen([panelsim, "live", *args], cwd=cwd, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
        # A check that raises before stop() would otherwise leave the server running on.
        atexit.register(self.stop)
        line = self.process.stdout.readline()
        found = re.search(r"http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{32})", line)
        if not found:
            self.process.kill()
            raise RuntimeError(f"panelsim live printed {line!r}, stderr {self.process.stderr.read()!r}")
        self.port = int(found.group(1))
        self.token = found.group(2)
        self.url = found.group(0)
        # What the page sends with every request once it has opened the address: its Host and
        # the session's cookie.
        self.headers = {"Host": f"127.0.0.1:{self.port}", "Cookie": f"panelsim_live_{self.port}={self.token}"}

    def running(self):
        return self.process.poll() is None

    def stop(self, timeout=10):
        """Ctrl-C; the exit status, or None when it had to be killed."""
        if self.process.poll() is not None:
            return self.process.returncode
        self.process.send_signal(signal.SIGINT)
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            return None


class TracedLive(LiveProcess):
    """A live run that writes its trace to live.csv in its folder: the page's requests, the
    trace's rows, and the failures its checks gather."""

    def __init__(self, panelsim, args, cwd):
        super().__init__(panelsim, [*args, "--trace", "live.csv"], cwd)
        self.trace = os.path.join(cwd, "live.csv")
        self.failures = []

    def post(self, path, body=None):
        return post_json(self, path, body)

    def rows(self):
        return trace_rows(self.trace)


def post_json(live, path, body=None):
    """A POST to the live server as its page sends it: the status and the reply's bytes."""
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.request("POST", path, body=json.dumps(body) if body is not None else None, headers=live.headers)
    reply = connection.getresponse()
    data = reply.read()
    connection.close()
    return reply.status, data


def event_stream(reply):
    """(event, data) of a stream of server-sent events, as they come."""
    name = None
    while True:
        line = reply.fp.readline().decode()
        if not line:
            return
        if line.startswith("event: "):
            name = line[7:].strip()
        elif line.startswith("data: "):
            yield name, json.loads(line[6:])


def first_event(live, name):
    """The data of the first `name` event (state, layout, ...) of a fresh stream, as JSON."""
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.request("GET", "/events", headers=live.headers)
    reply = connection.getresponse()
    event = None
    while True:
        line = reply.fp.readline().decode()
        if line.startswith("event: "):
            event = line[7:].strip()
        elif line.startswith("data: ") and event == name:
            connection.close()
            return json.loads(line[6:])


def wait_until(condition, timeout, what):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = condition()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError(f"timed out after {timeout} s waiting for {what}")


def trace_rows(path):
    """A trace file's rows, one string a row."""
    with open(path) as f:
        return f.read().splitlines()


def replay_fault(panelsim, recording, out, module_dir, live_rows, stderr_tail=None):
    """Replays a live recording into out: None when its trace is the live one, else what differs."""
    replay = subprocess.run([panelsim, "replay", recording, "-o", out, "--module-dir", module_dir],
                            capture_output=True, text=True, timeout=60)
    replayed = trace_rows(os.path.join(out, "trace.csv")) if replay.returncode == 0 else []
    if replay.returncode == 0 and replayed == live_rows:
        return None
    stderr = replay.stderr.strip()
    if stderr_tail:
        stderr = stderr[-stderr_tail:]
    return f"replay of the recording: status {replay.returncode} {stderr}, {len(replayed)} rows against {len(live_rows)} live"


def write_scenario(path, modules):
    """modules: [(name, file, x, y)]"""
    lines = ["rate: 18", "gauges:"]
    lines += [f"  - {{name: {n}, module: \"{f}\", at: [{x}, {y}]}}" for n, f, x, y in modules]
    lines += ["set: {24: 0x0910, 61: 120, 63: 44800, Light: 0}"]
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def copy_file(source, target):
    """Writes target anew (a new file, then renamed over), as a build writes a module."""
    with open(source, "rb") as inp, open(target + ".new", "wb") as out:
        out.write(inp.read())
    os.replace(target + ".new", target)
