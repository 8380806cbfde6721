"""The live page in headless Chromium, driven with real mouse events through DevTools:
- a click on NAV 1's knob steps the standby frequency once (and changes nothing else in the
  picture); a 1.5 s hold repeats after half a second;
- Mach typed as 0.6 is 12288 to the host and shows .60 on the drums; NAV 1 typed as 99.99 is
  refused with its range; the failures say what they do, the log has its header;
- dragging the airspeed slider moves the needle in the picture;
- Record writes a scenario whose replay gives the live session's trace byte for byte;
- rewriting a module file reloads its gauge within a second or so, drawn with the new file's
  bitmaps; a file that does not load shows its error while the other gauge runs on; a good file
  again brings the gauge back.

live_browser_test.py PANELSIM ASI_MODULE NAV1_MODULE NAV2_MODULE WORKDIR [CHROMIUM]"""

import base64
import http.client
import json
import os
import shutil
import subprocess
import sys
import time

from devtools import Browser
from live_process import LiveProcess, copy_file, wait_until, write_scenario

panelsim, asi_module, nav_module, nav2_module, work = sys.argv[1:6]
chromium = sys.argv[6] if len(sys.argv) > 6 else "chromium"
shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
asi = os.path.join(work, os.path.basename(asi_module))
nav = os.path.join(work, os.path.basename(nav_module))
copy_file(asi_module, asi)
copy_file(nav_module, nav)
NAV_AT = (280, 0)
write_scenario(os.path.join(work, "panel.yaml"), [("asi", asi, 0, 0), ("nav1", nav, *NAV_AT)])

# Pixels of the radio face (radio_layout.h) and of the airspeed dial.
STANDBY_TEXT = (17, 51, 97, 26)
ACTIVE_TEXT = (17, 19, 97, 26)
WHOLE_UP = (97 + 13, 100 + 13)
FRACTION_UP = (97 + 13, 128 + 13)
RECEIVER_LABEL = (40, 83, 60, 10)  # "NAV 1" under the display
ASI_DIAL = (20, 20, 232, 232)

failures = []


def whole_frame(live):
    """The first frame a page opened now receives, and the panel's size from its layout."""
    stream = http.client.HTTPConnection("127.0.0.1", live.port, timeout=10)
    stream.request("GET", "/events", headers=live.headers)
    events = stream.getresponse()
    kind, size = None, None
    for raw in events.fp:
        line = raw.decode()
        if line.startswith("event: "):
            kind = line[7:].strip()
        elif line.startswith("data: ") and kind == "layout":
            layout = json.loads(line[6:])
            size = [layout["width"], layout["height"]]
        elif line.startswith("data: ") and kind == "frame":
            stream.close()
            return json.loads(line[6:]), size
    raise AssertionError("no frame on a new page's stream")


def rgba_of_png(text):
    """A base64 PNG's pixels as RGBA bytes."""
    return subprocess.run(["convert", "png:-", "-depth", "8", "rgba:-"], input=base64.b64decode(text),
                          capture_output=True, check=True, timeout=30).stdout


def check(condition, what):
    print(("ok     " if condition else "FAILED ") + what)
    if not condition:
        failures.append(what)


live = LiveProcess(panelsim, ["panel.yaml", "--trace", "live.csv", "--record-dir", "."], cwd=work)
browser = Browser(chromium)
try:
    browser.open(live.url)
    browser.wait_for("window.liveStats && window.liveStats.framesDrawn > 0", what="the first frame")
    def on_panel(x, y):
        canvas = browser.evaluate("(() => { const r = document.getElementById('panel').getBoundingClientRect();"
                                  " return [r.left, r.top]; })()")
        return canvas[0] + x, canvas[1] + y

    def picture(box, at=(0, 0)):
        x, y = on_panel(at[0] + box[0], at[1] + box[1])
        return browser.screenshot({"x": x, "y": y, "width": box[2], "height": box[3]})

    def settled():
        """Waits for two quiet frames' worth of time after the last frame drawn."""
        def quiet():
            first = browser.evaluate("window.liveStats.framesDrawn")
            time.sleep(0.3)
            return browser.evaluate("window.liveStats.framesDrawn") == first
        wait_until(quiet, 10, "the picture to settle")

    def trace_rows():
        with open(os.path.join(work, "live.csv")) as f:
            return f.read().splitlines()

    def log_rows(gauge, event):
        """The page's log rows of one gauge and trace event, as CSV cells."""
        rows = browser.evaluate("logLines.map(l => l.text)")
        return [r.split(",") for r in rows if r.split(",")[1:2] == [gauge] and r.split(",")[3:4] == [event]]

    def standby_now():
        texts = [r for r in log_rows("nav1", "text") if r[2] == "2"]
        return texts[-1][5] if texts else None

    def panel_pixels(box, at=(0, 0)):
        """The panel's own pixels in a box (RGBA), whatever the zoom."""
        return browser.evaluate(f"Array.from(picture.getImageData({at[0] + box[0]}, {at[1] + box[1]}, {box[2]},"
                                f" {box[3]}).data).join(',')")

    # Zoom 1x, so that the screenshots below are the panel's pixels; the choice is there.
    check(browser.evaluate("[...document.getElementById('zoom').options].map(o => o.value).join(' ')") == "1 2 fit",
          "zoom 1x, 2x or fit")
    browser.evaluate("(() => { const z = document.getElementById('zoom'); z.value = '1';"
                     " z.dispatchEvent(new Event('change')); })()")
    check(browser.evaluate("document.getElementById('log-head').textContent") ==
          "update,gauge,element,event,value,detail", "the log has its header")
    failures_text = browser.evaluate("document.getElementById('failures').textContent")
    check("frozen" in failures_text and "blanked" in failures_text and "nav1: frozen: 2 strings" in failures_text,
          f"each failure says what it does: {failures_text}")

    # A click on the knob, 0.15 s as a pilot clicks: standby up one megahertz, once.
    settled()
    standby, active, dial = picture(STANDBY_TEXT, NAV_AT), picture(ACTIVE_TEXT, NAV_AT), picture(ASI_DIAL)
    before = standby_now()
    presses = browser.evaluate("window.liveStats.latencies.length")
    browser.click(*on_panel(NAV_AT[0] + WHOLE_UP[0], NAV_AT[1] + WHOLE_UP[1]), hold=0.15)
    browser.wait_for(f"window.liveStats.latencies.length > {presses}", what="the frame after the press")
    settled()
    clicks = log_rows("nav1", "click")
    check(before == "111.70" and standby_now() == "112.70" and len(clicks) == 1 and clicks[0][5] == "area 4",
          f"one click is one step: standby {before} then {standby_now()}, clicks {clicks}")
    check(picture(STANDBY_TEXT, NAV_AT) != standby, "the click on NAV 1's knob changes the standby text")
    check(picture(ACTIVE_TEXT, NAV_AT) == active and picture(ASI_DIAL) == dial,
          "the click changes nothing else: active frequency and airspeed dial as they were")

    # A hold of 1.5 s on the fraction: a step at once, and after half a second one an update.
    browser.click(*on_panel(NAV_AT[0] + FRACTION_UP[0], NAV_AT[1] + FRACTION_UP[1]), hold=1.5)
    settled()
    held = [r for r in log_rows("nav1", "click") if r[5].startswith("area 6")]
    repeats = [r for r in held if r[5] == "area 6 repeat"]
    first_repeat = int(repeats[0][0]) - int(held[0][0]) if repeats else None
    check(len(held) > 1 and held[0][5] == "area 6" and first_repeat == 9 and 10 <= len(repeats) <= 24,
          f"a 1.5 s hold repeats from half a second on: {len(repeats)} repeats, the first {first_repeat} updates"
          " after the press")

    # Values typed by name in their units: Mach 0.6 is the host's 12288 and .60 on the drums.
    def type_into(variable, text):
        browser.evaluate(f"""(() => {{
            const row = [...document.querySelectorAll('#variables tr')]
                .find(r => r.cells[0].textContent.startsWith('{variable} '));
            const field = row.querySelector('input[type=number]');
            field.value = '{text}';
            field.dispatchEvent(new Event('change')); }})()""")

    def refusal(variable):
        return browser.evaluate(f"""[...document.querySelectorAll('#variables tr')]
            .find(r => r.cells[0].textContent.startsWith('{variable} ')).querySelector('.refused').textContent""")

    drums = {r[5]: r[2] for r in (row.split(",") for row in trace_rows() if row.startswith("0,asi,"))
             if r[3] == "element"}
    type_into("mach", "0.6")
    browser.wait_for("state && state.values['64'] === 12288", what="Mach 0.6 as 12288")
    settled()
    last = {}
    for r in log_rows("asi", "value"):
        last[r[2]] = r[4]
    tenths, hundredths = last.get(drums.get("bitmap 4608")), last.get(drums.get("bitmap 4352"))
    check(tenths == "6" and hundredths == "0" and refusal("mach") == "",
          f"Mach typed 0.6 shows .60: tenths {tenths}, hundredths {hundredths}")
    type_into("nav1_active", "99.99")
    message = browser.wait_for("[...document.querySelectorAll('#variables tr')].find(r => r.cells[0].textContent"
                               ".startsWith('nav1_active ')).querySelector('.refused').textContent",
                               what="the refusal")
    check(message == "nav1_active takes 108.00 to 117.95 MHz in steps of 0.05, not 99.99",
          f"a value out of range is refused with its range: {message}")
    cursor = browser.evaluate("getComputedStyle(document.getElementById('overlay')).cursor")
    check(cursor != "default", f"the pointer over the knob shows a mouse area ({cursor})")

    # The airspeed slider, dragged with the mouse from 120 kt towards 300 kt.
    slider = browser.evaluate("""(() => {
        const row = [...document.querySelectorAll('#variables tr')].find(r => r.cells[0].textContent === 'airspeed (61)');
        const r = row.querySelector('input[type=range]').getBoundingClientRect();
        return [r.left, r.top + r.height / 2, r.width]; })()""")
    start, end = slider[0] + slider[2] * 120 / 1000, slider[0] + slider[2] * 300 / 1000  # 0 to 1000 kt
    dial = picture(ASI_DIAL)
    browser.mouse("mouseMoved", start, slider[1])
    browser.mouse("mousePressed", start, slider[1])
    for i in range(1, 11):
        browser.call("Input.dispatchMouseEvent", type="mouseMoved", x=start + (end - start) * i / 10, y=slider[1],
                     button="left", buttons=1)
    browser.mouse("mouseReleased", end, slider[1])
    speed = browser.wait_for("(() => { const v = state && state.values['61']; return v > 250 && v; })()",
                             what="airspeed to follow the slider")
    settled()
    check(picture(ASI_DIAL) != dial, f"the slider moved the airspeed needle (airspeed now {speed:.0f} kt)")

    # Record, then replay: the same trace.
    browser.evaluate("document.getElementById('pause').click()")
    browser.wait_for("state && state.paused", what="the pause")

    # The page's picture, put together from frame after frame of changed tiles, is the panel as
    # a page opened now receives it whole.
    settled()
    shown = base64.b64decode(browser.evaluate("""(() => {
        const d = picture.getImageData(0, 0, panel.width, panel.height).data;
        let s = '';
        for (let i = 0; i < d.length; i += 8192) s += String.fromCharCode(...d.subarray(i, i + 8192));
        return btoa(s); })()"""))
    frame, size = whole_frame(live)
    check(len(frame["tiles"]) == 1 and frame["tiles"][0][2:4] == size and shown == rgba_of_png(frame["png"]),
          f"the page shows the panel as a whole frame has it ({len(shown)} bytes of pixels)")
    box = browser.evaluate("(() => { const r = document.getElementById('record').getBoundingClientRect();"
                           " return [r.left + r.width / 2, r.top + r.height / 2]; })()")
    browser.click(*box)
    recorded = browser.wait_for("document.getElementById('recorded').dataset.path", what="the recording")
    replay = subprocess.run([panelsim, "replay", recorded, "-o", os.path.join(work, "replay")],
                            capture_output=True, text=True, timeout=60)
    check(replay.returncode == 0, f"the recording replays ({replay.stderr.strip()})")
    live_trace = trace_rows()
    replayed = open(os.path.join(work, "replay", "trace.csv")).read().splitlines() if replay.returncode == 0 else []
    check(len(live_trace) > 100 and replayed == live_trace,
          f"replay of the recording gives the live trace ({len(replayed)} rows replayed, {len(live_trace)} live)")
    check(any(",nav1,,click," in row for row in live_trace), "the knob press is in the trace")

    # Reload: the same module written anew restarts the gauge; the standby frequency is back.
    browser.evaluate("document.getElementById('pause').click()")
    browser.wait_for("state && !state.paused", what="running again")
    # A module rebuilt with a new bitmap of the same size (NAV 2's face, its label): the page
    # draws the new one.
    label = panel_pixels(RECEIVER_LABEL, NAV_AT)
    copy_file(nav2_module, nav)
    browser.wait_for("state && state.message.includes('nav1: ')", timeout=5, what="the rebuilt module")
    check("nav1: reloaded" in browser.evaluate("state.message"), "the rebuilt module is loaded: " +
          browser.evaluate("state.message"))
    settled()
    rendered = os.path.join(work, "nav2.png")
    subprocess.run([panelsim, "render", nav2_module, "-o", rendered], check=True, capture_output=True, timeout=30)
    x, y, w, h = RECEIVER_LABEL
    want = subprocess.run(["convert", rendered, "-crop", f"{w}x{h}+{x}+{y}", "-depth", "8", "rgba:-"],
                          check=True, capture_output=True).stdout
    now = panel_pixels(RECEIVER_LABEL, NAV_AT)
    check(now != label and now == ",".join(str(b) for b in want),
          "a rebuilt module's new bitmap is on the page (NAV 2's label, as panelsim render draws it)")

    reloads = "logLines.filter(l => l.text.startsWith('nav1: reloaded')).length"
    done = browser.evaluate(reloads)
    copy_file(nav_module, nav)
    written = time.monotonic()
    browser.wait_for(f"{reloads} > {done}", timeout=5, what="the reload message")
    took = time.monotonic() - written
    check(took < 1.5, f"a rewritten module is reloaded in {took:.2f} s")
    settled()
    after = picture(STANDBY_TEXT, NAV_AT)
    if after != standby:
        open(os.path.join(work, "standby-before.png"), "wb").write(standby)
        open(os.path.join(work, "standby-after.png"), "wb").write(after)
    check(after == standby, "the reloaded gauge starts again from its first standby frequency")

    # A file that does not load: its error on the page, the other gauge running on.
    with open(nav + ".new", "wb") as out:
        out.write(b"not a module\n")
    os.replace(nav + ".new", nav)
    error = browser.wait_for("layout && layout.gauges.find(g => g.name === 'nav1').error", timeout=5,
                             what="the load error")
    check("nav1" in browser.evaluate("document.getElementById('gauges').textContent") and bool(error),
          f"the page shows the load error ({error})")
    update = browser.evaluate("state.update")
    browser.wait_for(f"state.update > {update + 9}", timeout=5, what="updates without nav1")
    check(live.running(), "the panel runs on without the broken module")
    copy_file(nav_module, nav)
    browser.wait_for("layout && !layout.gauges.find(g => g.name === 'nav1').error", timeout=5, what="nav1 back")
    check(True, "a good module file brings the gauge back")
finally:
    browser.close()

# Closing the browser leaves the server running.
time.sleep(0.5)
check(live.running(), "the server outlives the browser")
status = live.stop()
check(status == 0, f"Ctrl-C ends it cleanly (status {status})")
print(f"{len(failures) == 0 and 'all' or 'some'} checks done: {len(failures)} failed")
sys.exit(1 if failures else 0)
