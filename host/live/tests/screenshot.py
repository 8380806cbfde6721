"""Takes a screenshot of a live page: screenshot.py URL OUT.png [CHROMIUM]."""

import sys
import time

from devtools import Browser

browser = Browser(*(sys.argv[3:4] or ["chromium"]), width=1400, height=860)
try:
    browser.open(sys.argv[1])
    browser.wait_for("window.liveStats && window.liveStats.framesDrawn > 0", what="the first frame")
    time.sleep(1.5)
    with open(sys.argv[2], "wb") as out:
        out.write(browser.screenshot())
finally:
    browser.close()
