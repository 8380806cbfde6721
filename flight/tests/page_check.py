#!/usr/bin/python3
"""Drives a flight page in headless Chromium over the DevTools protocol and checks it as a
person would use it: the plots' axes are labelled, a moment in the list jumps there, the
keyboard plays and steps, the picture is exactly the replay's frame, the readout shows the
gauges' texts, and nothing is logged as an error. Saves a screenshot.

usage: page_check.py PAGE.html FRAMES_DIR SCREENSHOT.png
(Debian's python3 with python3-websocket; Chromium from PATH.)
"""
import base64
import json
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

TIME_LIMIT = 90  # seconds for the whole check, browser start included


class Page:
    """One tab of a browser started for this check, spoken to over its DevTools socket."""

    def __init__(self, browser, profile):
        self.proc = subprocess.Popen(
            [browser, "--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
             "--disable-component-update", "--disable-sync", "--hide-scrollbars", "--window-size=1280,1100",
             "--remote-debugging-port=0", "--user-data-dir=" + profile]
            + (["--no-sandbox"] if os.getuid() == 0 else [])  # Chromium refuses root otherwise
            + ["about:blank"],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(profile, "DevToolsActivePort")
        while not (os.path.exists(port_file) and open(port_file).read().count("\n") >= 1):
            if self.proc.poll() is not None:
                raise RuntimeError("chromium exited at start (%d)" % self.proc.returncode)
            time.sleep(0.05)
        port = open(port_file).read().split("\n")[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json/list" % port))
        url = next(t["webSocketDebuggerUrl"] for t in targets if t["type"] == "page")
        self.socket = websocket.create_connection(url, timeout=TIME_LIMIT, suppress_origin=True)
        self.next_id = 0
        self.errors = []
        self.loaded = False

    def close(self):
        try:
            self.socket.close()
        finally:
            os.killpg(self.proc.pid, signal.SIGTERM)  # the browser and its helpers, started above
            self.proc.wait()

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == self.next_id:
                if "error" in message:
                    raise RuntimeError("%s: %s" % (method, message["error"]))
                return message.get("result", {})
            self.note(message)

    def note(self, event):
        method, params = event.get("method"), event.get("params", {})
        if method == "Runtime.exceptionThrown":
            self.errors.append(params["exceptionDetails"].get("exception", {}).get("description", "exception"))
        elif method == "Runtime.consoleAPICalled" and params.get("type") == "error":
            self.errors.append(" ".join(str(a.get("value", a.get("description"))) for a in params["args"]))
        elif method == "Log.entryAdded" and params["entry"]["level"] == "error":
            self.errors.append(params["entry"]["text"])
        elif method == "Page.loadEventFired":
            self.loaded = True

    def js(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, what, seconds=20):
        end = time.monotonic() + seconds
        while not self.js(expression):
            if time.monotonic() > end:
                raise RuntimeError("timed out waiting for " + what)
            time.sleep(0.05)

    def key(self, key, code, key_code):
        for kind in ("rawKeyDown", "keyUp"):
            self.call("Input.dispatchKeyEvent", type=kind, key=key, code=code, windowsVirtualKeyCode=key_code)

    def click(self, selector_js):
        box = self.js("(() => { const e = %s; e.scrollIntoView({block: 'center'});"
                      " const r = e.getBoundingClientRect(); return [r.x + r.width / 2, r.y + r.height / 2]; })()"
                      % selector_js)
        for kind in ("mousePressed", "mouseReleased"):
            self.call("Input.dispatchMouseEvent", type=kind, x=box[0], y=box[1], button="left", clickCount=1)



def update_of(frame):
    """The update number of a frame file: the last number in its name ("0002_update_72.png")."""
    numbers = re.findall(r"\d+", frame)
    return int(numbers[-1]) if numbers else 0

def rgba_of(png):
    return subprocess.run(["convert", png, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout


CANVAS = """(() => { const c = document.getElementById("panel");
  const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
  let s = ""; for (let i = 0; i < d.length; i += 32768) { s += String.fromCharCode(...d.subarray(i, i + 32768)); }
  return btoa(s); })()"""

STATE = """({frame: Number(document.getElementById("slider").value),
  clock: document.getElementById("clock").textContent,
  play: document.getElementById("play").textContent})"""


def main():
    page_path, frames_dir, shot = sys.argv[1:4]
    signal.alarm(TIME_LIMIT)
    browser = shutil.which("chromium") or shutil.which("chromium-browser")
    if not browser:
        sys.exit("page_check: chromium not found on PATH")
    frames = sorted(os.listdir(frames_dir), key=update_of)
    failures = []

    def check(ok, what):
        print(("ok: " if ok else "FAILED: ") + what)
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as profile:
        page = Page(browser, profile)
        try:
            for domain in ("Runtime", "Log", "Page"):
                page.call(domain + ".enable")
            page.call("Page.navigate", url="file://" + os.path.realpath(page_path))
            page.wait_for('document.body && document.body.dataset.ready === "1"', "the page to be ready")

            def picture_is(index, what):
                shown = base64.b64decode(page.js(CANVAS))
                check(shown == rgba_of(os.path.join(frames_dir, frames[index])),
                      "%s: the panel is frame %s, pixel for pixel" % (what, frames[index]))

            # Axes: minutes and seconds on the time axis, units on each value axis.
            times = page.js('[...document.querySelectorAll("#time-axis text")].map(t => t.textContent)')
            check("0:00" in times and "time (min:s)" in times and any(t.startswith("1:") for t in times),
                  "time axis labelled in min:s: %s" % times)
            for key, unit in (("airspeed", " kt"), ("altitude", " ft"), ("vertical_speed", " ft/min"), ("mach", "")):
                labels = page.js('[...document.querySelectorAll(\'.value-axis[data-key="%s"] text\')]'
                                 '.map(t => t.textContent)' % key)
                ticks = labels[:-1]
                with_unit = all(t.endswith(unit) for t in ticks) if unit else all("." in t for t in ticks)
                check(len(ticks) >= 2 and with_unit, "%s axis: %s" % (key, labels))

            # A moment in the list: the radio's transfer at 0:12.
            page.click('[...document.querySelectorAll("#events button")].find(b => b.textContent.includes("NAV 1 transfer"))')
            state = page.js(STATE)
            at12 = next(i for i, f in enumerate(frames) if update_of(f) >= 12 * 18)
            check(state["frame"] == at12 and state["clock"].startswith("0:12"), "moment jumps to 0:12: %s" % state)
            picture_is(at12, "after the jump")
            # The transfer is pressed at 0:12; the radio shows it from the next update on.
            readout = 'document.getElementById("readout").textContent'
            check("NAV 1 active109.10NAV 1 standby110.30" in page.js(readout),
                  "readout at 0:12: NAV 1 active 109.10, standby 110.30")
            check("failure in forcenone" in page.js(readout), "readout: no failure in force")
            page.key("ArrowRight", "ArrowRight", 39)
            check("NAV 1 active110.30NAV 1 standby109.10" in page.js(readout),
                  "readout a frame on: NAV 1 swapped to 110.30, 109.10")

            # The moments: a legend of their colours, and a run of one click is one entry.
            legend = page.js('document.getElementById("legend").textContent')
            check("phase of flight" in legend and "click on a gauge" in legend, "legend: %s" % legend)
            entries = page.js('[...document.querySelectorAll("#events button")].map(b => b.textContent)')
            runs = [e for e in entries if "NAV 1 standby down 0.05 MHz" in e]
            check(runs == ["0:06  NAV 1 standby down 0.05 MHz\u00d78 to 0:10"], "eight clicks one entry: %s" % runs)

            # Keyboard: End, Home, arrows, space.
            page.key("End", "End", 35)
            check(page.js(STATE)["frame"] == len(frames) - 1, "End goes to the last frame")
            picture_is(len(frames) - 1, "at the end")
            page.key("Home", "Home", 36)
            home = page.js(STATE)
            check(home["frame"] == 0 and home["clock"].startswith("0:00 "), "Home goes to 0:00: %s" % home)
            page.key("ArrowRight", "ArrowRight", 39)
            page.key("ArrowRight", "ArrowRight", 39)
            page.key("ArrowLeft", "ArrowLeft", 37)
            check(page.js(STATE)["frame"] == 1, "arrows step one frame each way")
            picture_is(1, "after stepping")
            page.key(" ", "Space", 32)
            check(page.js(STATE)["play"] == "Pause", "space plays")
            page.wait_for('Number(document.getElementById("slider").value) > 3', "playing to move on", 10)
            page.key(" ", "Space", 32)
            stopped = page.js(STATE)
            time.sleep(0.4)
            check(stopped["play"] == "Play" and page.js(STATE)["frame"] == stopped["frame"], "space pauses")

            # Speeds are flight seconds per second: 1x is real time, 20x a minute in 3 s.
            for speed, low, high in (("1", 0.5, 1.6), ("20", 10, 32)):
                page.js('(() => { const s = document.getElementById("speed"); s.value = "%s";'
                        ' s.dispatchEvent(new Event("change")); })()' % speed)
                page.key("Home", "Home", 36)
                page.key(" ", "Space", 32)
                time.sleep(1.0)
                page.key(" ", "Space", 32)
                flown = page.js("now")
                check(low <= flown <= high, "speed %sx: %.2f s of flight in 1 s" % (speed, flown))

            # A failure in force is named in the readout until its repair.
            page.js('data.events.push({t: 50, kind: "failure", failure: 3, what: "airspeed indicator failure"},'
                    ' {t: 60, kind: "repair", failure: 3, what: "repaired"}); showTime(55)')
            check("failure in forceairspeed indicator failure (code 3)" in page.js(readout), "failure in force named")
            page.js("showTime(61)")
            check("failure in forcenone" in page.js(readout), "repaired: none in force")

            # The slider, as a mouse would drag it to the end.
            page.js('(() => { const s = document.getElementById("slider"); s.value = s.max;'
                    ' s.dispatchEvent(new Event("input")); })()')
            check(page.js(STATE)["frame"] == len(frames) - 1, "the slider moves the picture")

            page.js("window.scrollTo(0, 0)")
            with open(shot, "wb") as out:
                out.write(base64.b64decode(page.call("Page.captureScreenshot", format="png")["data"]))
            check(not page.errors, "no errors logged: %s" % page.errors)
        finally:
            page.close()
    if failures:
        sys.exit("page_check: %d check(s) failed" % len(failures))
    print("page_check: all passed; screenshot " + shot)


if __name__ == "__main__":
    main()
