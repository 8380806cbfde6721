"""Figures of `panelsim live` on the four gauges, with the page in headless Chromium:
updates and frames per second held while the airspeed sweeps (every frame changes), the
server's CPU use meanwhile, and the time from a press to the changed picture drawn on the page.

live_bench.py PANELSIM SCENARIO SECONDS [--gauges DIR ...]"""

import http.client
import json
import os
import random
import statistics
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests"))
from bench_figures import cpu_seconds, percentile  # noqa: E402
from devtools import Browser  # noqa: E402
from live_process import LiveProcess  # noqa: E402

panelsim, scenario, seconds = sys.argv[1], sys.argv[2], float(sys.argv[3])
NAV1 = (383, 12)  # where the built-in flight's panel has NAV 1
TRANSFER = (128, 74)
WHOLE_UP, WHOLE_DOWN = (110, 113), (83, 113)
live = LiveProcess(panelsim, [os.path.abspath(scenario), *sys.argv[4:]], cwd=os.getcwd())
browser = Browser()
try:
    browser.open(live.url)
    browser.wait_for("window.liveStats && window.liveStats.framesDrawn > 0 && layout", what="the page")

    # The airspeed swept from 60 to 400 kt and back every 4 s, ten inputs a second.
    browser.evaluate("""window.sweep = setInterval(() => {
        const t = (performance.now() / 4000) % 1, kt = 60 + 340 * (1 - Math.abs(2 * t - 1));
        send({ do: 'set', token: 61, value: kt }); }, 100); true""")
    time.sleep(1)
    start = (time.monotonic(), cpu_seconds(live.process.pid), browser.evaluate("state.update"),
             browser.evaluate("window.liveStats.framesDrawn"))
    time.sleep(seconds)
    end = (time.monotonic(), cpu_seconds(live.process.pid), browser.evaluate("state.update"),
           browser.evaluate("window.liveStats.framesDrawn"))
    browser.evaluate("clearInterval(window.sweep); true")
    wall = end[0] - start[0]
    print(f"over {wall:.0f} s at 18 updates per second, four gauges, airspeed sweeping:")
    print(f"  updates per second held:            {(end[2] - start[2]) / wall:6.1f} (goal: 18)")
    print(f"  frames per second drawn on the page: {(end[3] - start[3]) / wall:6.1f}")
    print(f"  server CPU:                         {100 * (end[1] - start[1]) / wall:6.1f} % of one core (goal: under 10 %)")

    time.sleep(1)
    idle = (time.monotonic(), cpu_seconds(live.process.pid))
    time.sleep(5)
    print(f"  server CPU with nothing changing:   {100 * (cpu_seconds(live.process.pid) - idle[1]) / (time.monotonic() - idle[0]):6.1f} % of one core")

    def presses(points, count):
        before = browser.evaluate("window.liveStats.latencies.length")
        canvas = browser.evaluate("(() => { const r = document.getElementById('panel').getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        for i in range(count):
            x, y = points[i % len(points)]
            browser.click(canvas[0] + NAV1[0] + x, canvas[1] + NAV1[1] + y)
            time.sleep(0.25 + random.random() / 18)  # presses at every phase of the updates
        browser.wait_for(f"window.liveStats.latencies.length >= {before + count}", what="the frames after presses")
        return browser.evaluate(f"window.liveStats.latencies.slice({before})")

    print("press sent by the page to the changed picture drawn on it (includes the request's trip):")
    for label, points in [("NAV 1 transfer button (seen at once)", [TRANSFER]),
                          ("NAV 1 knob, one step (seen at once)", [WHOLE_UP, WHOLE_DOWN])]:
        ms = presses(points, 40)
        print(f"  {label:44s} median {statistics.median(ms):5.1f} ms, 95th percentile {percentile(ms, 95):5.1f} ms"
              f" (goal: median under 50 ms)")

    # The same presses from a plain client: from the press leaving it to the frame's event
    # arriving, without the browser's own dispatching and decoding.
    host = live.headers  # the session's cookie, as the page has it
    stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    stream.request("GET", "/events", headers=host)
    events = stream.getresponse()
    seen = []  # (arrival, input) of every frame event
    sizes = []  # (PNG bytes, pixels) of every frame event; the first is whole

    def read_frames():
        kind = None
        for raw in events.fp:
            line = raw.decode()
            if line.startswith("event: "):
                kind = line[7:].strip()
            elif line.startswith("data: ") and kind == "frame":
                frame = json.loads(line[6:])
                seen.append((time.monotonic(), frame["input"]))
                sizes.append((len(frame["png"]) * 3 // 4, sum(t[2] * t[3] for t in frame["tiles"])))

    threading.Thread(target=read_frames, daemon=True).start()
    time.sleep(0.5)
    poster = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    # Changed tiles against whole frames, over a few seconds of the sweep.
    browser.evaluate("""window.sweep = setInterval(() => {
        const t = (performance.now() / 4000) % 1, kt = 60 + 340 * (1 - Math.abs(2 * t - 1));
        send({ do: 'set', token: 61, value: kt }); }, 100); true""")
    time.sleep(5)
    browser.evaluate("clearInterval(window.sweep); true")
    whole_bytes, whole_pixels = sizes[0]
    deltas = sizes[1:]
    print("frames as changed tiles (one PNG a frame, deflate level 1), airspeed sweeping:")
    print(f"  whole frame: {whole_bytes / 1024:6.1f} KB; changed tiles: {statistics.mean(b for b, _ in deltas) / 1024:6.1f} KB"
          f" on average, {100 * statistics.mean(p for _, p in deltas) / whole_pixels:4.1f} % of the panel's pixels")
    print("press reaching the server to the frame's event reaching a plain HTTP client:")
    for label, points in [("NAV 1 transfer button (seen at once)", [TRANSFER]),
                          ("NAV 1 knob, one step (seen at once)", [WHOLE_UP, WHOLE_DOWN])]:
        ms = []
        for i in range(40):
            x, y = points[i % len(points)]
            press_id = 1_000_000 + 2 * len(ms) + (0 if label.startswith("NAV 1 t") else 10_000)
            sent = time.monotonic()
            poster.request("POST", "/api/input", headers=host,
                           body=json.dumps({"do": "press", "x": NAV1[0] + x, "y": NAV1[1] + y, "id": press_id}))
            poster.getresponse().read()
            poster.request("POST", "/api/input", headers=host, body=json.dumps({"do": "release"}))
            poster.getresponse().read()
            end = time.monotonic() + 2
            while time.monotonic() < end and not any(n >= press_id for _, n in seen):
                time.sleep(0.0005)
            arrived = [t for t, n in seen if n >= press_id]
            if arrived:
                ms.append(1000 * (arrived[0] - sent))
            time.sleep(0.2 + random.random() / 18)
        print(f"  {label:44s} median {statistics.median(ms):5.1f} ms, 95th percentile {percentile(ms, 95):5.1f} ms")
finally:
    browser.close()
    live.stop()
