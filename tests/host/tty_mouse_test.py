#!/usr/bin/env python3
"""The editor in a terminal (tmux) driven by SGR mouse reports: a click
positions the cursor, a drag makes a Visual area, and with the mouse off
a drag makes a modeless selection that register "*" then holds; the
scrollbar shows its thumb, and clicks and drags on it scroll.

Usage: tty_mouse_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import re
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
    scrollbar_checks(c, t, tmp, kez)


def scrollbar_checks(c, t, tmp, kez):
    """The right scrollbar in the terminal: its thumb shows apart from the
    track where the view is, and a click or a drag on it scrolls; without
    it the text has every column."""
    with open(os.path.join(tmp, "long.txt"), "w") as fh:
        fh.write("".join("%d\n" % n for n in range(1, 201)))
    t.start("sb", "cd %s\n%s -u NONE long.txt\nsleep 60\n" % (tmp, kez), width=40, height=12,
            env=["KEZ_HOST=tty", "HOME=" + tmp, "TERM=screen"])
    wait_for(lambda: "long.txt" in t.screen("sb"))

    def bar():
        """The background of each row's last cell."""
        rows = t.run("capture-pane", "-e", "-p", "-t", "sb").splitlines()
        return [re.findall(r"\x1b\[[0-9;]*48;5;(\d+)", r)[-1:] for r in rows[:11]]

    def top():
        return t.screen("sb").splitlines()[0].split()[0]

    shown = bar()
    thumb = [i for i, b in enumerate(shown) if b and b != shown[2] and 0 < i < 10]
    c.check("the thumb stands apart from the track at the top", thumb == [1], shown)
    t.keys("sb", ":set mouse=a\r", literal=True)
    t.keys("sb", sgr(0, 39, 7) + sgr(0, 39, 7, release=True), literal=True)
    c.check("a click below the thumb scrolls a page", wait_for(lambda: top() != "1") and int(top()) > 5, t.screen("sb"))
    t.keys("sb", "gg", literal=True)
    wait_for(lambda: top() == "1")
    t.keys("sb", sgr(0, 39, 1) + sgr(32, 39, 9) + sgr(0, 39, 9, release=True), literal=True)
    c.check("dragging the thumb to the bottom shows the end",
            wait_for(lambda: "200" in t.screen("sb")), t.screen("sb"))
    thumb = [i for i, b in enumerate(bar()) if b and b != bar()[2] and 0 < i < 10]
    c.check("the thumb follows to the bottom", thumb == [9], bar())
    t.keys("sb", ":set go-=r\r:set columns?\r", literal=True)
    c.check("without the scrollbar the text has every column", wait_for(lambda: "columns=40" in t.screen("sb")),
            t.screen("sb"))
    t.keys("sb", ":q!\r", literal=True)


def main():
    return run_in_tmux("kez-mouse-", checks)


if __name__ == "__main__":
    sys.exit(main())
