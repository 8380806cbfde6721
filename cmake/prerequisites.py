"""Runs a test's command when what it needs is on this machine; otherwise prints one line that
says what is missing and how to install it, and exits 77, which CTest reports as Skipped
(SKIP_RETURN_CODE), so a missing prerequisite is neither a pass nor silence.

prerequisites.py [--module NAME=PACKAGE]... [--program NAME=PACKAGE]... -- COMMAND [ARG]..."""

import importlib.util
import os
import shutil
import sys

SKIP = 77


def missing(kind, wanted):
    name, _, package = wanted.partition("=")
    if kind == "--module":
        found = importlib.util.find_spec(name) is not None
        what = f"Python module {name}"
    else:
        found = shutil.which(name) is not None
        what = f"program {name}"
    return None if found else f"{what} (apt-get install {package or name}, or scripts/setup)"


def main(argv):
    if "--" not in argv:
        sys.exit("prerequisites.py: no command after --")
    split = argv.index("--")
    options, command = argv[:split], argv[split + 1:]
    if len(options) % 2 or not command or any(k not in ("--module", "--program") for k in options[::2]):
        sys.exit("prerequisites.py: usage: [--module NAME=PACKAGE]... [--program NAME=PACKAGE]... -- COMMAND")
    absent = [m for m in (missing(k, v) for k, v in zip(options[::2], options[1::2])) if m]
    if absent:
        print("SKIPPED: no " + "; no ".join(absent), flush=True)
        return SKIP
    os.execvp(command[0], command)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
