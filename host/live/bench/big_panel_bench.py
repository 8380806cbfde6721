"""Figures of `panelsim live` on a big panel: the flight's four gauges 50 times over (200
gauges, 10 x 5 copies of its 544 x 360 panel), four pages open in headless Chromium, the
airspeed sweeping (every airspeed indicator changes at every update). Prints the updates per
second held, the server's CPU use, the bytes sent to each page, and the time from a press on
the first NAV 1 to the changed picture drawn on the page, each beside its goal.

big_panel_bench.py PANELSIM SECONDS WORK_DIR [--gauges DIR ...]"""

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

panelsim, seconds, work = sys.argv[1], float(sys.argv[2]), sys.argv[3]
TILE = [("asi", "vq727_asi", 12, 12), ("omi", "vq727_omi", 296, 79),
        ("nav1", "muor_radio_nav1", 383, 12), ("nav2", "MUOR_RADIO_NAV2", 383, 184)]
TILE_SIZE, COLUMNS, COPIES, PAGES = (544, 360), 10, 50, 4
NAV1 = (383, 12)
TRANSFER = (128, 74)
def big_scenario(path):
    rows = (COPIES + COLUMNS - 1) // COLUMNS
    lines = ["rate: 18", f"size: [{COLUMNS * TILE_SIZE[0]}, {rows * TILE_SIZE[1]}]", "gauges:"]
    for n in range(COPIES):
        ox, oy = (n % COLUMNS) * TILE_SIZE[0], (n // COLUMNS) * TILE_SIZE[1]
        for name, module, x, y in TILE:
            lines.append(f"  - {{name: {name}_{n}, module: {module}, at: [{ox + x}, {oy + y}]}}")
    lines.append("set: {61: 120, 24: 0x1080, 27: 0x1170}")
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


class PlainPage:
    """A page's event stream read by a plain client: when each frame arrived, and its input."""

    def __init__(self, live):
        self.live = live
        self.seen = []  # (arrival, input) of every frame event
        self.bytes = 0
        stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
        stream.request("GET", "/events", headers=live.headers)
        self.events = stream.getresponse()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        kind = None
        for raw in self.events.fp:
            self.bytes += len(raw)
            line = raw.decode()
            if line.startswith("event: "):
                kind = line[7:].strip()
            elif line.startswith("data: ") and kind == "frame":
                self.seen.append((time.monotonic(), json.loads(line[6:])["input"]))

    def presses(self, count):
        """Median and 95th percentile, in ms, from a press posted to the frame that follows it."""
        poster = http.client.HTTPConnection("127.0.0.1", self.live.port, timeout=10)
        ms = []
        for i in range(count):
            press_id = 1_000_000 + i
            sent = time.monotonic()
            for body in ({"do": "press", "x": NAV1[0] + TRANSFER[0], "y": NAV1[1] + TRANSFER[1], "id": press_id},
                         {"do": "release"}):
                poster.request("POST", "/api/input", headers=self.live.headers, body=json.dumps(body))
                poster.getresponse().read()
            end = time.monotonic() + 2
            while time.monotonic() < end and not any(n >= press_id for _, n in self.seen):
                time.sleep(0.0005)
            arrived = [t for t, n in self.seen if n >= press_id]
            if arrived:
                ms.append(1000 * (arrived[0] - sent))
            time.sleep(0.2 + random.random() / 18)
        return f"median {statistics.median(ms):5.1f} ms, 95th percentile {percentile(ms, 95):5.1f} ms"


os.makedirs(work, exist_ok=True)
scenario = os.path.join(work, "big_panel.yaml")
big_scenario(scenario)
live = LiveProcess(panelsim, [scenario, *sys.argv[4:]], cwd=work)
browser = Browser(width=1400, height=1000)
try:
    # One page read by a plain client, two more in the browser, and the one measured opened
    # last, so that it stays the browser's session.
    plain = PlainPage(live)
    for _ in range(PAGES - 1):
        browser.open(live.url)
    browser.wait_for("window.liveStats && window.liveStats.framesDrawn > 0 && layout", timeout=60, what="the page")
    browser.evaluate("document.getElementById('zoom').value = '1'; applyZoom(); true")
    browser.evaluate("""window.sweep = setInterval(() => {
        const t = (performance.now() / 4000) % 1, kt = 60 + 340 * (1 - Math.abs(2 * t - 1));
        send({ do: 'set', token: 61, value: kt }); }, 100); true""")
    time.sleep(2)
    start = (time.monotonic(), cpu_seconds(live.process.pid), browser.evaluate("state.update"),
             browser.evaluate("window.liveStats.framesDrawn"), plain.bytes)
    time.sleep(seconds)
    end = (time.monotonic(), cpu_seconds(live.process.pid), browser.evaluate("state.update"),
           browser.evaluate("window.liveStats.framesDrawn"), plain.bytes)
    wall = end[0] - start[0]
    print(f"over {wall:.0f} s, {COPIES * len(TILE)} gauges on a {COLUMNS * TILE_SIZE[0]} x "
          f"{(COPIES + COLUMNS - 1) // COLUMNS * TILE_SIZE[1]} panel, {PAGES} pages open, airspeed sweeping:")
    print(f"  updates per second held:            {(end[2] - start[2]) / wall:6.1f} (goal: 18)")
    print(f"  frames per second drawn on the page: {(end[3] - start[3]) / wall:6.1f}")
    print(f"  server CPU:                         {100 * (end[1] - start[1]) / wall:6.1f} % of one core (goal: under 50 %)")
    print(f"  sent to each page:                  {(end[4] - start[4]) / wall / 1e6:6.2f} MB per second")

    canvas = browser.evaluate("(() => { const r = document.getElementById('panel').getBoundingClientRect();"
                              " return [r.left, r.top]; })()")
    before = browser.evaluate("window.liveStats.latencies.length")
    count = 30
    for _ in range(count):
        browser.click(canvas[0] + NAV1[0] + TRANSFER[0], canvas[1] + NAV1[1] + TRANSFER[1])
        time.sleep(0.25 + random.random() / 18)  # presses at every phase of the updates
    browser.wait_for(f"window.liveStats.latencies.length >= {before + count}", what="the frames after presses")
    ms = browser.evaluate(f"window.liveStats.latencies.slice({before})")
    print(f"  press to picture, NAV 1 transfer:   median {statistics.median(ms):5.1f} ms, 95th percentile "
          f"{percentile(ms, 95):5.1f} ms (goal: median under 50 ms)")

    # The same from a plain client: the press leaving it to the frame's event arriving, without
    # the browser's own dispatching and decoding (the pages stay open).
    print(f"  the same, press to the frame's event at a plain client: {plain.presses(count)}")
    browser.evaluate("clearInterval(window.sweep); true")
finally:
    browser.close()
    live.stop()
