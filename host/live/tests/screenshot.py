"""Takes a screenshot of a live page: screenshot.py URL OUT.png [SCRIPT]: SCRIPT (JavaScript) runs
on the page first, to set the panel up."""

import sys
import time

from devtools import Browser

browser = Browser(width=1400, height=860)
try:
    browser.open(sys.argv[1])
    browser.wait_for("window.liveStats && window.liveStats.framesDrawn > 0", what="the first frame")
    if len(sys.argv) > 3:
        browser.evaluate(sys.argv[3])
    time.sleep(2.5)
    with open(sys.argv[2], "wb") as out:
        out.write(browser.screenshot())
finally:
    browser.close()
