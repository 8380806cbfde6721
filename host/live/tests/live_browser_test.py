"""The live page in headless Chromium, driven with real mouse events through DevTools:
- a press on NAV 1's knob changes the standby text in the picture (and nothing else there);
- dragging the airspeed slider moves the needle in the picture;
- Record writes a scenario whose replay gives the live session's trace byte for byte;
- rewriting a module file reloads its gauge within a second or so; a file that does not load
  shows its error while the other gauge runs on; a good file again brings the gauge back.

live_browser_test.py PANELSIM ASI_MODULE NAV1_MODULE WORKDIR [CHROMIUM]"""

import os
import shutil
import subprocess
import sys
import time

from devtools import Browser
from live_process import LiveProcess, copy_file, wait_until, write_scenario

panelsim, asi_module, nav_module, work = sys.argv[1:5]
chromium = sys.argv[5] if len(sys.argv) > 5 else "chromium"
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
ASI_DIAL = (20, 20, 232, 232)

failures = []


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

    # A press on the knob: standby up one megahertz.
    settled()
    standby, active, dial = picture(STANDBY_TEXT, NAV_AT), picture(ACTIVE_TEXT, NAV_AT), picture(ASI_DIAL)
    presses = browser.evaluate("window.liveStats.latencies.length")
    browser.click(*on_panel(NAV_AT[0] + WHOLE_UP[0], NAV_AT[1] + WHOLE_UP[1]))
    browser.wait_for(f"window.liveStats.latencies.length > {presses}", what="the frame after the press")
    settled()
    check(picture(STANDBY_TEXT, NAV_AT) != standby, "a press on NAV 1's knob changes the standby text")
    check(picture(ACTIVE_TEXT, NAV_AT) == active and picture(ASI_DIAL) == dial,
          "the press changes nothing else: active frequency and airspeed dial as they were")
    cursor = browser.evaluate("getComputedStyle(document.getElementById('overlay')).cursor")
    check(cursor != "default", f"the pointer over the knob shows a mouse area ({cursor})")

    # The airspeed slider, dragged with the mouse from 120 kt towards 300 kt.
    slider = browser.evaluate("""(() => {
        const row = [...document.querySelectorAll('#variables tr')].find(r => r.cells[0].textContent === '61');
        const r = row.querySelector('input[type=range]').getBoundingClientRect();
        return [r.left, r.top + r.height / 2, r.width]; })()""")
    start, end = slider[0] + slider[2] * 120 / 500, slider[0] + slider[2] * 300 / 500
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
    copy_file(nav_module, nav)
    written = time.monotonic()
    browser.wait_for("state && state.message.includes('nav1: reloaded')", timeout=5, what="the reload message")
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
