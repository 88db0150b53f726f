#!/usr/bin/env python3
"""The editor in a terminal (tmux) as a typist meets it: every byte of a
long burst arrives unchanged, Escape is shown when the escape wait is over,
and the terminal's own cursor stands on the cursor's cell with the shape
'guicursor' gives the mode.

- Several KB of mixed-case text and symbols sent with "send-keys -l" and as
  a paste without brackets, in Insert mode: the file written holds them
  byte for byte.
- "A", text, Escape: "-- INSERT --" is gone well before the paste wait
  (2 s) would have ended it; the bound is a fault's mark, not a speed
  measure (bench/ measures the latency).
- The terminal's cursor is visible on the cell after the inserted text, a
  bar is asked for in Insert mode and a block in Normal mode (DECSCUSR in
  the pane's output), and the terminal's own shape is given back at the end.
- A bracketed paste is text: in Insert mode with 'autoindent',
  'textwidth', an abbreviation and a mapping it comes out as it was, and
  one undo takes it back; on the command line it is not mapped.

Usage: tty_typing_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import random
import re
import sys
import time

from host_checks import read, wait_for
from tty_host_test import run_in_tmux

ENV = ["KEZ_HOST=tty", "TERM=screen"]


def mixed_text(seed, size):
    """Lines of letters of both cases, digits and symbols, no tabs."""
    rng = random.Random(seed)
    alphabet = ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"
                "`~!@#$%^&*()-_=+[]{}\\|;:'\",.<>/?     ")
    lines = []
    while sum(len(l) + 1 for l in lines) < size:
        lines.append("".join(rng.choice(alphabet) for _ in range(rng.randint(0, 70))).rstrip())
    return "\n".join(lines)


def start(t, tmp, kez, name, args, width=80, height=24):
    t.start(name, "cd %s\nexec %s -u NONE %s\n" % (tmp, kez, args), width=width, height=height,
            env=ENV + ["HOME=" + tmp])
    return wait_for(lambda: "~" in t.screen(name))


def cursor(t, name):
    fields = t.run("display-message", "-p", "-t", name, "#{cursor_flag} #{cursor_x} #{cursor_y}").split()
    return tuple(int(f) for f in fields)


def checks(c, t, tmp, kez):
    # A burst typed: the keys of several KB, one send-keys after another.
    for n, how in enumerate(("send-keys", "paste")):
        text = mixed_text(42 + n, 4000)
        name = "burst%d" % n
        path = os.path.join(tmp, name + ".txt")
        start(t, tmp, kez, name, name + ".txt")
        t.keys(name, "i", literal=True)
        if how == "send-keys":
            for at in range(0, len(text), 1000):
                t.keys(name, text[at:at + 1000], literal=True)
        else:
            src = os.path.join(tmp, name + ".src")
            with open(src, "w") as fh:
                fh.write(text)
            t.run("load-buffer", "-b", name, src)
            t.run("paste-buffer", "-b", name, "-t", name)  # no brackets
        t.keys(name, "Escape")
        t.keys(name, ":w\r", literal=True)
        wait_for(lambda: read(path) == text + "\n", timeout=20)
        got = read(path)
        diff = [i for i, (a, b) in enumerate(zip(got, text + "\n")) if a != b][:5]
        c.check("%d bytes typed by %s come back byte for byte" % (len(text), how), got == text + "\n",
                "first differences at %s, lengths %d and %d" % (diff, len(got), len(text) + 1))
        t.keys(name, ":q!\r", literal=True)

    # Escape, the cursor and its shapes.
    with open(os.path.join(tmp, "a.txt"), "w") as fh:
        fh.write("hello\nworld\n")
    start(t, tmp, kez, "esc", "a.txt")
    out = os.path.join(tmp, "esc.out")
    t.run("pipe-pane", "-O", "-t", "esc", "cat > %s" % out)
    t.keys("esc", ":set smd\r", literal=True)
    t.keys("esc", "jAxy", literal=True)
    c.check("Insert mode shows its mode", wait_for(lambda: "-- INSERT --" in t.screen("esc")), t.screen("esc"))
    c.check("the terminal's cursor is visible after the inserted text",
            wait_for(lambda: cursor(t, "esc") == (1, 7, 1)), cursor(t, "esc"))
    t.keys("esc", "Escape")
    sent = time.time()
    cleared = wait_for(lambda: "-- INSERT --" not in t.screen("esc"))
    took = time.time() - sent
    c.check("Escape clears the mode at once, not after the paste wait (%.3f s)" % took,
            cleared and took < 1.0, t.screen("esc"))
    c.check("after Escape the cursor is on the last inserted character",
            wait_for(lambda: cursor(t, "esc") == (1, 6, 1)), cursor(t, "esc"))
    t.keys("esc", "R")
    wait_for(lambda: "-- REPLACE --" in t.screen("esc"))
    t.keys("esc", "Escape")
    wait_for(lambda: "-- REPLACE --" not in t.screen("esc"))
    t.keys("esc", ":q!\r", literal=True)
    wait_for(lambda: "Pane is dead" in t.screen("esc") or t.run("list-panes", "-t", "esc", "-F",
                                                                "#{pane_dead}").strip() == "1")
    time.sleep(0.2)
    with open(out, "rb") as fh:
        styles = re.findall(rb"\x1b\[(\d*) q", fh.read())
    c.check("a bar is asked for in Insert mode, an underline in Replace mode, a block in Normal mode",
            [s for i, s in enumerate(styles) if i == 0 or s != styles[i - 1]][:4] in
            ([b"5", b"1", b"3", b"1"], [b"6", b"2", b"4", b"2"]), styles)
    c.check("the terminal's own cursor shape is given back at the end", styles[-1:] == [b"0"], styles)

    paste_checks(c, t, tmp, kez)


def paste(t, tmp, name, text):
    """A bracketed paste of text into pane name."""
    src = os.path.join(tmp, "paste.src")
    with open(src, "w") as fh:
        fh.write(text)
    t.run("load-buffer", "-b", "p", src)
    t.run("paste-buffer", "-p", "-r", "-b", "p", "-t", name)


def paste_checks(c, t, tmp, kez):
    """A bracketed paste is text: in Insert mode no autoindent, no
    abbreviation or mapping, one undo step; on the command line no
    abbreviation or mapping."""
    path = os.path.join(tmp, "p.py")
    block = "def f(x):\n    if x:\n        return 1\n    return 0\n"
    with open(path, "w") as fh:
        fh.write("# top\n")
    start(t, tmp, kez, "paste", "p.py")
    t.keys("paste", ":set ai sw=4 sm tw=20\r:iab teh the\r:imap q Q\r:cab teh the\r:cmap q Q\r", literal=True)
    t.keys("paste", "o", literal=True)
    paste(t, tmp, "paste", block + "    teh q is the longest line of this paste")
    t.keys("paste", "Escape")
    t.keys("paste", ":w\r", literal=True)
    want = "# top\n" + block + "    teh q is the longest line of this paste\n"
    c.check("a paste in Insert mode keeps its indents, words and line length",
            wait_for(lambda: read(path) == want), repr(read(path)))
    t.keys("paste", "u:w\r", literal=True)
    c.check("one undo takes the paste back", wait_for(lambda: read(path) == "# top\n"), repr(read(path)))
    t.keys("paste", ":", literal=True)
    paste(t, tmp, "paste", "echo 'teh q'")
    c.check("a paste on the command line has no abbreviation or mapping",
            wait_for(lambda: ":echo 'teh q'" in t.screen("paste")), t.screen("paste"))
    t.keys("paste", "Escape")
    t.keys("paste", ":q!\r", literal=True)


def main():
    return run_in_tmux("kez-typing-", checks)


if __name__ == "__main__":
    sys.exit(main())
