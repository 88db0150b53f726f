#!/usr/bin/env python3
"""The editor in a terminal (tmux): keys that arrive in one burst leave the
screen as a full redraw would draw it, and ":sleep" waits its time while
keys are typed.

- "3G i X <Down> Z <Esc>" typed at once: line 3 shows the "X" typed before
  the cursor moved on.
- Two windows on one buffer: "x" in one is drawn in the other.
- ":sleep 3" and keys typed at once: the keys act only after the wait.

Usage: tty_redraw_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import sys
import time

from host_checks import wait_for
from tty_host_test import run_in_tmux

TEXT = "line one\nline two\nline three\nline four\n"


def rows(t, name, count):
    """The first rows of the screen without the scrollbar column."""
    return [r[:40].rstrip() for r in t.screen(name).splitlines()[:count]]


def start(t, tmp, kez, name, height=12):
    t.start(name, "cd %s\nexec %s a.txt\n" % (tmp, kez), width=60, height=height,
            env=["KEZ_HOST=tty", "HOME=" + tmp])
    return wait_for(lambda: "line one" in t.screen(name))


def checks(c, t, tmp, kez):
    with open(os.path.join(tmp, "a.txt"), "w") as fh:
        fh.write(TEXT)

    start(t, tmp, kez, "burst")
    t.keys("burst", "3", "G", "i", "X", "Down", "Z", "Escape")
    want = ["line one", "line two", "Xline three", "lZine four", "~"]
    c.check("a burst with a cursor key draws every changed line",
            wait_for(lambda: rows(t, "burst", 5) == want), t.screen("burst"))
    t.keys("burst", ":qa!", "Enter")

    start(t, tmp, kez, "split")
    t.keys("split", ":sp", "Enter")
    wait_for(lambda: t.screen("split").count("a.txt") >= 2)
    t.keys("split", "x")
    c.check("a change is drawn in both windows on the buffer",
            wait_for(lambda: t.screen("split").count("ine one") == 2 and "line one" not in t.screen("split")),
            t.screen("split"))
    t.keys("split", ":qa!", "Enter")

    start(t, tmp, kez, "sleep")
    t.keys("sleep", ":sleep 3", "Enter", "ihello", "Escape")
    time.sleep(1.0)
    c.check("keys typed during :sleep wait for its end", "hello" not in t.screen("sleep"), t.screen("sleep"))
    c.check("the keys act after the wait", wait_for(lambda: "hello" in t.screen("sleep")), t.screen("sleep"))
    t.keys("sleep", ":qa!", "Enter")


def main():
    return run_in_tmux("kez-redraw-", checks)


if __name__ == "__main__":
    sys.exit(main())
