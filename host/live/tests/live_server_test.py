"""The live server refuses what is not its own page's: other hosts and origins, oversized or
malformed requests, unknown paths; none of it stops the panel, and Ctrl-C ends it cleanly.

live_server_test.py PANELSIM MODULE WORKDIR"""

import http.client
import json
import os
import shutil
import socket
import sys

from live_process import LiveProcess, wait_until, write_scenario

panelsim, module, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
write_scenario(os.path.join(work, "panel.yaml"), [("nav1", os.path.abspath(module), 0, 0)])
live = LiveProcess(panelsim, ["panel.yaml"], cwd=work)
host = f"127.0.0.1:{live.port}"
failures = []


def request(method, path, body=None, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
    for key, value in {"Host": host, **(headers or {})}.items():
        if value is not None:
            connection.putheader(key, value)
    if body is not None:
        connection.putheader("Content-Length", str(len(body)))
    connection.endheaders(body)
    reply = connection.getresponse()
    data = reply.read()
    connection.close()
    return reply.status, data


def raw(data):
    with socket.create_connection(("127.0.0.1", live.port), timeout=10) as s:
        s.sendall(data)
        reply = s.recv(4096)
    return int(reply.split(b" ")[1]) if reply.startswith(b"HTTP/1.1 ") else None


def updates():
    """The panel's update count, from the first state event of a fresh stream."""
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.request("GET", "/events", headers={"Host": host})
    reply = connection.getresponse()
    event = None
    while True:
        line = reply.fp.readline().decode()
        if line.startswith("event: "):
            event = line[7:].strip()
        elif line.startswith("data: ") and event == "state":
            connection.close()
            return json.loads(line[6:])["update"]


step = json.dumps({"do": "step"}).encode()
cases = [
    # (what, method, path, body, headers, expected status)
    ("the page", "GET", "/", None, {}, 200),
    ("its script", "GET", "/live.js", None, {}, 200),
    ("an input", "POST", "/api/input", step, {"Origin": f"http://{host}"}, 204),
    ("localhost by name", "GET", "/", None, {"Host": f"localhost:{live.port}"}, 200),
    ("another host name", "GET", "/", None, {"Host": f"rebound.example:{live.port}"}, 403),
    ("the right host on another port", "GET", "/", None, {"Host": "127.0.0.1:1"}, 403),
    ("no Host", "GET", "/", None, {"Host": None}, 403),
    ("another site's page", "POST", "/api/input", step, {"Origin": "http://evil.example"}, 403),
    ("another site's page asking for frames", "GET", "/events", None, {"Origin": "http://evil.example"}, 403),
    ("a file from disk", "GET", "/../../etc/passwd", None, {}, 404),
    ("a source file", "GET", "/live_server.cpp", None, {}, 404),
    ("an unknown path", "GET", "/nothing", None, {}, 404),
    ("not JSON", "POST", "/api/input", b"{press", {}, 400),
    ("an unknown input", "POST", "/api/input", b'{"do": "explode"}', {}, 400),
    ("an input out of range", "POST", "/api/input", b'{"do": "speed", "value": 100}', {}, 400),
    ("a variable that is no token", "POST", "/api/input", b'{"do": "set", "token": -1, "value": 1}', {}, 400),
    ("an oversized body", "POST", "/api/input", b"[" + b"1," * 20000 + b"1]", {}, 413),
]
for what, method, path, body, headers, expected in cases:
    status, _ = request(method, path, body, headers)
    if status != expected:
        failures.append(f"{what}: {method} {path} got {status}, expected {expected}")

raw_cases = [
    ("a malformed request line", b"NONSENSE\r\n\r\n", 400),
    ("an oversized header", b"GET / HTTP/1.1\r\nHost: " + host.encode() + b"\r\nX-Big: " + b"a" * 20000 + b"\r\n\r\n", 400),
]
for what, data, expected in raw_cases:
    status = raw(data)
    if status != expected:
        failures.append(f"{what}: got {status}, expected {expected}")

# Still running, and still updating.
before = updates()
try:
    wait_until(lambda: updates() > before + 5, 5, "the panel to go on updating")
except AssertionError as e:
    failures.append(str(e))

status = live.stop()
if status != 0:
    failures.append(f"Ctrl-C: exit status {status}, expected 0")

for f in failures:
    print("FAILED:", f)
print(f"{len(cases) + len(raw_cases) + 2 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
