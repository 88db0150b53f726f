#!/usr/bin/env python3
"""The editor in a terminal (tmux) driven by SGR mouse reports: a click
positions the cursor, a drag makes a Visual area, and with the mouse off
a drag makes a modeless selection that register "*" then holds.

Usage: tty_mouse_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import sys

from host_checks import read, wait_for
from tty_host_test import run_in_tmux


def sgr(button, col, row, release=False):
    """An SGR mouse report for a 0-based cell."""
    return "\x1b[<%d;%d;%d%s" % (button, col + 1, row + 1, "m" if release else "M")


def checks(c, t, tmp, kez):
    with open(os.path.join(tmp, "a.txt"), "w") as fh:
        fh.write("one two three\nfour five\nsix\n")
    t.start("ed", "cd %s\n%s a.txt\nsleep 60\n" % (tmp, kez), env=["KEZ_HOST=tty", "HOME=" + tmp])
    c.check("the editor shows the file", wait_for(lambda: "one two three" in t.screen("ed")), t.screen("ed"))

    def keys(text):
        t.keys("ed", text, literal=True)

    def written(name):
        path = os.path.join(tmp, name)
        return wait_for(lambda: read(path)) and read(path)

    # A click on "f" of "five", then x.
    keys(":set mouse=a\r")
    keys(sgr(0, 5, 1) + sgr(0, 5, 1, release=True))
    keys("x:w out1.txt\r")
    got = written("out1.txt")
    c.check("a click puts the cursor on the clicked character", got == "one two three\nfour ive\nsix\n",
            repr(got) + "\n" + t.screen("ed"))

    # A drag over "one t" makes a Visual area; d deletes it.
    keys(sgr(0, 0, 0) + sgr(32, 2, 0) + sgr(32, 4, 0) + sgr(0, 4, 0, release=True))
    keys("d:w out2.txt\r")
    got = written("out2.txt")
    c.check("a drag makes a Visual area from the press", got == "wo three\nfour ive\nsix\n",
            repr(got) + "\n" + t.screen("ed"))

    # With the mouse off the drag selects screen cells for register "*".
    keys(":set mouse=\r")
    t.run("set-option", "-g", "set-clipboard", "on")
    keys(sgr(0, 0, 2) + sgr(32, 2, 2) + sgr(0, 2, 2, release=True))
    keys("gg\"*P:w out3.txt\r")
    got = written("out3.txt")
    c.check("a modeless selection goes into register \"*\"", got == "sixwo three\nfour ive\nsix\n",
            repr(got) + "\n" + t.screen("ed"))
    # The copy reached the terminal's clipboard too (tmux keeps it as a buffer).
    buf = wait_for(lambda: t.run("show-buffer", check=False))
    c.check("the terminal's clipboard gets the copy", buf == "six", repr(buf))
    keys(":q!\r")


def main():
    return run_in_tmux("kez-mouse-", checks)


if __name__ == "__main__":
    sys.exit(main())
