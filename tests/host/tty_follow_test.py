#!/usr/bin/env python3
"""The editor in a terminal (tmux): a command that only moves the cursor
(G, gg, a search, an Ex line address) brings its window along before the
next key is read, in one window and in a split one.

Usage: tty_follow_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import sys

from host_checks import wait_for
from tty_host_test import run_in_tmux

# Keys typed in turn, and the line the cursor went to, which the current
# (top) window must then show; None: the step only prepares.
STEPS = [
    ("G", "line 30"),
    ("gg", "line 1"),
    ("/line 17\r", "line 17"),
    (":split\r", None),
    ("G", "line 30"),
    (":1\r", "line 1"),
    (":25\r", "line 25"),
]


def checks(c, t, tmp, kez):
    with open(os.path.join(tmp, "a.txt"), "w") as fh:
        fh.write("".join("line %d\n" % i for i in range(1, 31)))
    t.start("ed", "cd %s\n%s a.txt\nsleep 60\n" % (tmp, kez), width=40, height=12,
            env=["KEZ_HOST=tty", "HOME=" + tmp])
    c.check("the editor shows the file", wait_for(lambda: "line 1" in t.screen("ed")), t.screen("ed"))
    rows = 11  # of the top window: the whole screen but the command line
    for keys, line in STEPS:
        t.keys("ed", keys, literal=True)
        if line is None:
            wait_for(lambda: t.screen("ed").count("a.txt") == 2)
            rows = 5
            continue

        def shown():
            return line in [r.split("  ")[0].strip() for r in t.screen("ed").splitlines()[:rows]]

        c.check("after %r the window shows %s" % (keys, line), wait_for(shown), t.screen("ed"))
    t.keys("ed", ":qa!\r", literal=True)


def main():
    return run_in_tmux("kez-follow-", checks)


if __name__ == "__main__":
    sys.exit(main())
