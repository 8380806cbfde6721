"""The live server refuses what is not its own page's: other hosts and origins, requests
without the session's token, oversized or malformed requests, unknown paths; slow, idle and
flooding clients get no more than their bounds; none of it stops the panel, and Ctrl-C ends it
within moments whatever the clients do.

live_server_test.py PANELSIM MODULE WORKDIR"""

import http.client
import json
import os
import shutil
import socket
import sys
import time

from live_process import LiveProcess, first_event, wait_until, write_scenario

panelsim, module, work = sys.argv[1:4]
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
write_scenario(os.path.join(work, "panel.yaml"), [("nav1", os.path.abspath(module), 0, 0)])
live = LiveProcess(panelsim, ["panel.yaml"], cwd=work)
host = f"127.0.0.1:{live.port}"
failures = []


def request(method, path, body=None, headers=None, reply_headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    connection.putrequest(method, path, skip_host=True, skip_accept_encoding=True)
    for key, value in {**live.headers, **(headers or {})}.items():
        if value is not None:
            connection.putheader(key, value)
    if body is not None:
        connection.putheader("Content-Length", str(len(body)))
    connection.endheaders(body)
    reply = connection.getresponse()
    data = reply.read()
    if reply_headers is not None:
        reply_headers.update(reply.getheaders())
    connection.close()
    return reply.status, data


def raw(data):
    with socket.create_connection(("127.0.0.1", live.port), timeout=10) as s:
        s.sendall(data)
        reply = s.recv(4096)
    return int(reply.split(b" ")[1]) if reply.startswith(b"HTTP/1.1 ") else None


def updates():
    """The panel's update count, from the first state event of a fresh stream."""
    return first_event(live, "state")["update"]


step = json.dumps({"do": "step"}).encode()
cases = [
    # (what, method, path, body, headers, expected status)
    ("the page", "GET", "/", None, {}, 200),
    # The token: in the address the first time, then in the page's cookie.
    ("the page without the token", "GET", "/", None, {"Cookie": None}, 403),
    ("the page with a wrong token", "GET", "/?token=" + "0" * 32, None, {"Cookie": None}, 403),
    ("the stream without the token", "GET", "/events", None, {"Cookie": None}, 403),
    ("an input without the token, as a form elsewhere posts it", "POST", "/api/input", step,
     {"Cookie": None, "Content-Type": "text/plain"}, 403),
    ("a recording without the token", "POST", "/api/record", None, {"Cookie": None}, 403),
    ("another port's cookie", "GET", "/events", None, {"Cookie": f"panelsim_live_1={live.token}"}, 403),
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
    # What a scenario refuses, live refuses too: its recording must replay.
    ("a frequency code that is no code", "POST", "/api/input", b'{"do": "set", "token": 24, "value": 1.5}', {}, 400),
    ("a marker state past any", "POST", "/api/input", b'{"do": "set", "token": 354, "value": 1e300}', {}, 400),
    ("a panel variable named like a token", "POST", "/api/input", b'{"do": "named", "name": "61", "value": 1}', {}, 400),
    ("a panel variable named null", "POST", "/api/input", b'{"do": "named", "name": "null", "value": 1}', {}, 400),
    ("a panel variable named like a host variable", "POST", "/api/input",
     b'{"do": "named", "name": "airspeed", "value": 1}', {}, 400),
    # ... and what the replay's check of its steps refuses: what no gauge of the panel takes.
    ("a failure no element lists", "POST", "/api/input", b'{"do": "fail", "code": 99, "on": true}', {}, 400),
    ("a failure an element lists", "POST", "/api/input", b'{"do": "fail", "code": 1, "on": false}', {}, 204),
    ("a token no gauge reads", "POST", "/api/input", b'{"do": "set", "token": 4294967295, "value": 1}', {}, 400),
    ("a token a gauge reads", "POST", "/api/input", b'{"do": "set", "token": 24, "value": 4400}', {}, 204),
    ("a panel variable no gauge reads", "POST", "/api/input", b'{"do": "named", "name": "Dial", "value": 1}', {}, 400),
    ("the panel's Light with no gauge that reads it", "POST", "/api/input",
     b'{"do": "named", "name": "Light", "value": 1}', {}, 400),
    ("an oversized body", "POST", "/api/input", b"[" + b"1," * 20000 + b"1]", {}, 413),
]
for what, method, path, body, headers, expected in cases:
    status, _ = request(method, path, body, headers)
    if status != expected:
        failures.append(f"{what}: {method} {path} got {status}, expected {expected}")

# A refusal quotes what the request said escaped and cut, as every message quotes input.
for what, word in [("escape bytes", "x\x1b[2Jred"), ("a NUL byte", "nul\x00byte"), ("a carriage return", "over\rwritten"),
                   ("a long word", "w" * 15000)]:
    status, reply = request("POST", "/api/input", json.dumps({"do": word}).encode())
    text = reply.decode("ascii", errors="replace")
    if status != 400 or len(reply) > 200 or any(b < 0x20 or b >= 0x7F for b in reply.rstrip(b"\n")):
        failures.append(f"an unknown input with {what}: {status} {text[:200]!r}")

cookie = live.headers["Cookie"].encode()
head = b"GET / HTTP/1.1\r\nHost: " + host.encode() + b"\r\nCookie: " + cookie + b"\r\n"
raw_cases = [
    ("a malformed request line", b"NONSENSE\r\n\r\n", 400),
    ("an oversized header", head + b"X-Big: " + b"a" * 20000 + b"\r\n\r\n", 400),
    ("too many headers", head + b"".join(b"X-%d: a\r\n" % i for i in range(100)) + b"\r\n", 400),
    ("a head past 16 KiB in short lines", head + b"".join(b"X: " + b"a" * 500 + b"\r\n" for i in range(40)) + b"\r\n", 400),
]
for what, data, expected in raw_cases:
    status = raw(data)
    if status != expected:
        failures.append(f"{what}: got {status}, expected {expected}")

# Opening the address sets the cookie, for this port only and for this site's own pages.
reply_headers = {}
request("GET", "/?token=" + live.token, headers={"Cookie": None}, reply_headers=reply_headers)
expected_cookie = f"panelsim_live_{live.port}={live.token}; Path=/; HttpOnly; SameSite=Strict"
if reply_headers.get("Set-Cookie") != expected_cookie:
    failures.append(f"the page's cookie: {reply_headers.get('Set-Cookie')!r}, expected {expected_cookie!r}")

# Streams without the token take no slot: the page still gets its own.
for _ in range(6):
    request("GET", "/events", headers={"Cookie": None})
try:
    updates()
except Exception as e:
    failures.append(f"the page's stream after six without the token: {e}")


def slow_clients(count, first=b"G"):
    """Connections that send a byte and then nothing: each held at most for the head's time."""
    sockets = []
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", live.port), timeout=10)
        s.sendall(first)
        sockets.append(s)
    return sockets


def timed(what, limit, action):
    start = time.monotonic()
    try:
        result = action()
    except Exception as e:
        failures.append(f"{what}: {e}")
        return None
    took = time.monotonic() - start
    if took > limit:
        failures.append(f"{what}: took {took:.1f} s, more than {limit} s")
    return result


# Twenty slow clients leave the page served; a thousand idle ones are turned away.
slow = slow_clients(20)
status = timed("the page beside 20 slow clients", 2, lambda: request("GET", "/")[0])
if status not in (None, 200):
    failures.append(f"the page beside 20 slow clients: {status}")
for s in slow:
    s.close()
idle = []
try:
    for _ in range(1000):
        idle.append(socket.create_connection(("127.0.0.1", live.port), timeout=10))
except OSError:
    pass  # the system's own limit on open files: as many as it allowed
for s in idle:
    s.close()
timed("the page after 1000 idle connections", 5,
      lambda: wait_until(lambda: request("GET", "/")[0] == 200, 5, "the page after the idle connections"))

# Still running, and still updating.
before = updates()
try:
    wait_until(lambda: updates() > before + 5, 5, "the panel to go on updating")
except AssertionError as e:
    failures.append(str(e))

# Record writes a new file of its own: links planted at the names it may take are passed by.
outside = os.path.join(work, "outside.yaml")
with open(outside, "w") as f:
    f.write("precious\n")
now = time.time()
for second in range(-1, 6):
    name = time.strftime("live-%Y%m%d-%H%M%S.yaml", time.gmtime(now + second))
    os.symlink(outside, os.path.join(work, name))
status, reply = request("POST", "/api/record", b"")
with open(outside) as f:
    kept = f.read() == "precious\n"
recorded = json.loads(reply)["path"] if status == 200 else ""
if status != 200 or not kept or os.path.islink(recorded) or os.path.realpath(os.path.dirname(recorded)) != os.path.realpath(work):
    failures.append(f"record beside planted links: status {status}, outside file kept: {kept}, wrote {recorded!r}")

# Ctrl-C ends it at once with clients holding connections and a stream open.
slow = slow_clients(20)
stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
stream.request("GET", "/events", headers=live.headers)
stream.getresponse()
status = timed("Ctrl-C beside slow clients and a stream", 1, live.stop)
if status != 0:
    failures.append(f"Ctrl-C: exit status {status}, expected 0")
for s in slow:
    s.close()

for f in failures:
    print("FAILED:", f)
print(f"{len(cases) + len(raw_cases) + 12 - len(failures)} passed, {len(failures)} failed")
sys.exit(1 if failures else 0)
