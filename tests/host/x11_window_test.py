#!/usr/bin/env python3
"""The editor's window on a real X server (Xvfb) as a desktop user meets it:
the window says whose it is and how it may be sized (WM_NORMAL_HINTS with
the smallest size, the base and the cell as the step, _NET_WM_PID and
WM_CLIENT_MACHINE); the wheel scrolls three lines a step and a page with
Shift; a scrollbar drag leaves its top line (or left column) in place with
the cursor brought into the view, also after the next key; a change of size
ends with the window painted as CTRL-L paints it, and a smaller window
keeps its top line while the cursor stays in it; a window destroyed by
another program, or the display going away, ends the editor with the swap
file kept; fresh windows each take ":q" and one Return, typed to the window
or on the keyboard, and the process ends promptly.

Usage: x11_window_test.py KEZ X11_PEEK. Exits 77 (skipped) when Xvfb,
xdotool or xprop is missing.
"""
import collections
import glob
import os
import random
import re
import socket
import subprocess
import sys
import time

from host_checks import Checks, read, wait_for
from x11_host_test import X11Session, x11_env


class Editor:
    """One editor in its window, and the tools that act on it."""

    def __init__(self, kez, env, cwd, args):
        self.env = env
        self.cwd = cwd
        self.proc = subprocess.Popen([kez, "-g", "-u", "NONE"] + args, env=env, cwd=cwd, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
        # Found by its process: an editor that has just ended can leave a
        # window of the same number listed for a moment.
        found = wait_for(lambda: self.proc.poll() is not None or self.windows(), timeout=20)
        self.win = found[-1] if isinstance(found, list) and found else None

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=30).stdout

    def windows(self):
        return self.run("xdotool", "search", "--onlyvisible", "--pid", str(self.proc.pid), "--name", "Kez").split()

    def keys(self, text):
        self.run("xdotool", "type", "--window", self.win, "--delay", "15", text)

    def geometry(self):
        out = self.run("xdotool", "getwindowgeometry", "--shell", self.win)
        g = dict(l.split("=") for l in out.split() if "=" in l)
        return int(g["WIDTH"]), int(g["HEIGHT"])

    def thumb(self, peek, fixed, span, vertical):
        """The middle of a scrollbar's thumb: the stretch of the bar along
        `span` (at `fixed` across it) whose colour is not the track's."""
        points = [(fixed, a) if vertical else (a, fixed) for a in span]
        colours = self.run(peek, "pixels", self.win, *["%d,%d" % p for p in points]).split()
        if len(colours) != len(points):
            return None
        track = max(set(colours), key=colours.count)
        inside = [a for a, col in zip(span, colours) if col != track]
        return (inside[0] + inside[-1]) // 2 if inside else None

    def line_of(self, command, name):
        """Runs the keys `command` and then writes the cursor line to `name`:
        its text."""
        path = os.path.join(self.cwd, name)
        self.keys(command + ":.w! %s\r" % name)
        wait_for(lambda: os.path.exists(path) and read(path))
        return read(path).strip()

    def sync(self, name):
        """Waits until the editor has taken every key sent before."""
        path = os.path.join(self.cwd, name)
        self.keys(":1w! %s\r" % name)
        wait_for(lambda: os.path.exists(path))

    def end(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()


def blank_rows(picture, cell_width, cell_height):
    """The rows of cells of a PPM picture of the window, all but the last
    (the command line), whose first two cells hold nothing but the
    background (the commonest colour): rows the text should have filled."""
    header = picture.split(b"\n", 3)
    if len(header) < 4 or header[0] != b"P6":
        return ["not a picture"]
    width, height = (int(n) for n in header[1].split())
    pixels = header[3]
    background = collections.Counter(pixels[i:i + 3] for i in range(0, len(pixels), 3 * 7)).most_common(1)[0][0]
    blank = []
    for row in range(height // cell_height - 1):
        ink = False
        for y in range(row * cell_height, (row + 1) * cell_height):
            start = 3 * (y * width)
            line = pixels[start:start + 3 * min(width, 2 * cell_width)]
            if any(line[i:i + 3] != background for i in range(0, len(line), 3)):
                ink = True
                break
        if not ink:
            blank.append(row)
    return blank


def main():
    kez = os.path.abspath(sys.argv[1])
    peek = os.path.abspath(sys.argv[2])
    session = X11Session("kez-x11win-", ("xdotool", "xprop"))
    if not session:
        return 77
    c = Checks()
    xvfb, tmp, editors = session.xvfb, session.tmp, session.procs
    env = x11_env(session.display, HOME=tmp)

    def start(*args):
        e = Editor(kez, env, tmp, list(args))
        editors.append(e)
        if not e.win:
            # A display too busy to take another client: once more.
            e.end()
            e = Editor(kez, env, tmp, list(args))
            editors.append(e)
        return e

    def write(name, lines):
        with open(os.path.join(tmp, name), "w") as fh:
            fh.write("".join(l + "\n" for l in lines))

    with session:
        # ---- What the window tells the window manager ----
        write("five.txt", ["line %d" % i for i in range(1, 41)])
        e = start("five.txt")
        c.check("the window appears", e.win is not None)
        if not e.win:
            return 1
        e.keys(":set go=\r")
        e.sync("sync0.txt")
        width, height = e.geometry()
        cw, ch = width // 80, height // 24
        props = e.run("xprop", "-id", e.win, "WM_NORMAL_HINTS", "_NET_WM_PID", "WM_CLIENT_MACHINE")

        def hint(name):
            m = re.search(r"program specified %s: (\d+) by (\d+)" % name, props)
            return (int(m.group(1)), int(m.group(2))) if m else None

        c.check("the window's size hints give the cell as the resize step", hint("resize increment") == (cw, ch), props)
        c.check("the size hints' base is the window less its cells", hint("base size") == (width - 80 * cw, height - 24 * ch),
                props)
        c.check("the size hints' smallest size is 12 columns by 2 rows",
                hint("minimum size") == (width - 80 * cw + 12 * cw, height - 24 * ch + 2 * ch), props)
        c.check("_NET_WM_PID names the editor's process", "_NET_WM_PID(CARDINAL) = %d" % e.proc.pid in props, props)
        c.check("WM_CLIENT_MACHINE names the machine", '"%s"' % socket.gethostname() in props, props)

        # A smaller window keeps line 1 at the top while the cursor stays
        # in it.
        e.keys("3G")
        e.run("xdotool", "windowsize", e.win, str(width + 2 * cw), str(height // 2))
        wait_for(lambda: e.geometry()[1] < height)
        e.sync("sync1.txt")
        bottom = e.line_of("L", "bottom0.txt")
        c.check("the window shrinks", bottom.startswith("line ") and int(bottom.split()[1]) < 20, bottom)
        c.check("a shrink keeps the top line", e.line_of("H", "top0.txt") == "line 1", read(os.path.join(tmp, "top0.txt")))
        e.keys(":q!\r")
        c.check("the editor ends", wait_for(lambda: e.proc.poll() is not None), "")

        # ---- The wheel ----
        write("hundred.txt", ["line %d" % i for i in range(1, 201)])
        e = start("hundred.txt")
        e.keys(":set go= so=0 mouse=a\r")
        e.sync("sync2.txt")

        def wheel(button, steps, shift=False):
            e.run("xdotool", "mousemove", "--window", e.win, str(width // 2), str(height // 3))
            if shift:
                e.run("xdotool", "keydown", "shift")
            e.run("xdotool", "click", "--repeat", str(steps), "--delay", "30", str(button))
            if shift:
                e.run("xdotool", "keyup", "shift")

        wheel(5, 5)
        top = e.line_of("H", "wheel1.txt")
        c.check("five steps of the wheel towards the user scroll 15 lines", top == "line 16", top)
        wheel(5, 1, shift=True)
        top2 = e.line_of("H", "wheel2.txt")
        n2 = int(top2.split()[1]) if top2.startswith("line ") else 0
        c.check("a step with Shift scrolls a page", n2 - 16 >= 20, top2)
        wheel(4, 5)
        top3 = e.line_of("H", "wheel3.txt")
        c.check("five steps away from the user scroll 15 lines back", top3 == "line %d" % (n2 - 15), top3)
        e.keys(":q!\r")
        wait_for(lambda: e.proc.poll() is not None)

        # ---- Scrollbar drags ----
        count = 300000
        write("big.txt", ["%d" % i for i in range(1, count + 1)])
        e = start("big.txt")
        e.keys(":set go=r so=0\rG")
        e.sync("sync3.txt")
        gw, gh = e.geometry()
        text_rows = 23  # the window's rows: all but the command line
        x = gw - 8
        thumb = e.thumb(peek, x, range(16 + 2, text_rows * ch - 16 - 2, 2), True)
        c.check("the right scrollbar's thumb is found", thumb is not None, "")
        thumb = thumb or text_rows * ch - 16 - 8
        e.run("xdotool", "mousemove", "--window", e.win, str(x), str(thumb), "mousedown", "1")
        for y in range(thumb, text_rows * ch // 2, -40):
            e.run("xdotool", "mousemove", "--window", e.win, str(x), str(y))
        e.run("xdotool", "mousemove", "--window", e.win, str(x), str(text_rows * ch // 2), "mouseup", "1")
        cursor = e.line_of("", "drag_cursor.txt")
        top = e.line_of("H", "drag_top.txt")
        ok = cursor.isdigit() and top.isdigit()
        c.check("a thumb dragged to the middle shows the middle of the file, also after the next key",
                ok and count * 0.35 < int(top) < count * 0.65, "top %s" % top)
        c.check("the dragged window's cursor is brought into the view",
                ok and int(top) <= int(cursor) < int(top) + text_rows, "cursor %s top %s" % (cursor, top))
        e.keys(":q!\r")
        wait_for(lambda: e.proc.poll() is not None)

        long_line = "abcdefghij" * 50
        write("wide.txt", [long_line] * 10)
        e = start("wide.txt")
        e.keys(":set go=b nowrap so=0\r3G$")
        e.sync("sync4.txt")
        gw, gh = e.geometry()
        y = gh - 8
        thumb = e.thumb(peek, y, range(16 + 2, gw - 16 - 2, 2), False)
        c.check("the bottom scrollbar's thumb is found", thumb is not None, "")
        thumb = thumb or gw - 24
        e.run("xdotool", "mousemove", "--window", e.win, str(thumb), str(y), "mousedown", "1")
        for x in range(thumb, 0, -60):
            e.run("xdotool", "mousemove", "--window", e.win, str(x), str(y))
        e.run("xdotool", "mousemove", "--window", e.win, "0", str(y), "mouseup", "1")
        # The cursor's place, then the first column shown, marked in the
        # text.
        e.keys("r|g0r#:w! wide_out.txt\r")
        got = wait_for(lambda: read(os.path.join(tmp, "wide_out.txt")))
        row = got.split("\n")[2] if got.count("\n") >= 3 else ""
        c.check("a horizontal drag to the left shows column 0, also after the next key", row.startswith("#"), row[:40])
        c.check("the cursor is brought into the columns shown", 0 <= row.find("|") < 80, row[:100])
        e.keys(":q!\r")
        wait_for(lambda: e.proc.poll() is not None)

        # ---- A change of size ends with the window painted ----
        # The cursor does not blink and nothing is typed but CTRL-L: the
        # pictures differ only where painting is missing.
        write("paint.txt", ["%d %s" % (i, "paint " * (i % 9)) for i in range(1, 80)])
        e = start("paint.txt")
        e.keys(":set go= gcr=a:blinkon0\r")
        e.sync("sync5.txt")
        e.keys("\x0c")
        picture = os.path.join(tmp, "window.ppm")

        def settled():
            """The window's picture once it stays the same for a while."""
            last = None
            end = time.time() + 10
            while time.time() < end:
                e.run(peek, "dump", e.win, picture)
                now = open(picture, "rb").read()
                if now == last:
                    return now
                last = now
                time.sleep(0.3)
            return last

        rng = random.Random(44)
        unpainted = []
        # The first: a window shrunk below its smallest size and grown back
        # to the size it asked for itself.
        sizes = [(58, 17)] + [(rng.randint(50, 900), rng.randint(15, 600)) for _ in range(19)]
        for i, (w, h) in enumerate(sizes):
            e.run("xdotool", "windowsize", e.win, str(w), str(h))
            if i % 3 == 0:
                e.run("xdotool", "windowsize", e.win, str(width), str(height))
            before = settled()
            e.keys("\x0c")
            after = settled()
            # Every line of the file starts with its number: no row of the
            # text may stay empty.
            blank = blank_rows(after, cw, ch)
            if before != after or blank:
                unpainted.append(((w, h) if i % 3 else (w, h, "and back"), "blank rows %s" % blank))
        c.check("every change of size ends with the window painted as CTRL-L paints it", not unpainted, unpainted)
        e.keys(":q!\r")
        wait_for(lambda: e.proc.poll() is not None)

        # ---- A destroyed window ends the editor; the swap file stays ----
        write("lost.txt", ["kept text"])
        e = start("lost.txt")
        e.keys("ochanged in the lost window\x1b")
        e.sync("sync6.txt")
        e.run("xdotool", "windowclose", e.win)
        c.check("a destroyed window ends the editor", wait_for(lambda: e.proc.poll() is not None, timeout=10), "")
        swaps = [p for p in glob.glob(os.path.join(tmp, "*.sw?")) + glob.glob(os.path.join(tmp, ".*.sw?"))
                 if "lost" in os.path.basename(p)]
        body = open(swaps[0], "rb").read() if swaps else b""
        c.check("the swap file is kept with the change", b"changed in the lost window" in body, swaps)

        # ---- Fresh windows each take ":q" and one Return ----
        # The keys go to the window (odd runs), or are typed as on the
        # keyboard (even runs), where the new window must have the focus.
        # The window goes and the process ends at once: no wait of seconds.
        e.run("xdotool", "mousemove", "0", "0")
        quit_fails = []
        slowest = 0.0
        for i in range(20):
            e = start()
            if not e.win:
                quit_fails.append("run %d: no window" % i)
                continue
            target = ["--window", e.win] if i % 2 else []
            e.run("xdotool", "type", *target, ":q")
            sent = time.time()
            e.run("xdotool", "key", *target, "Return")
            if not wait_for(lambda: e.proc.poll() is not None, timeout=5):
                quit_fails.append("run %d kept going" % i)
            slowest = max(slowest, time.time() - sent)
            e.end()
        c.check("twenty fresh windows each end at \":q\" and one Return", not quit_fails, quit_fails)
        c.check("each process ends promptly after its window", slowest < 1.5, "%.2f s" % slowest)

        # ---- The display goes away: as losing the terminal ----
        write("gone.txt", ["kept text"])
        e = start("gone.txt")
        e.keys("ochanged before the display went\x1b")
        e.sync("sync7.txt")
        xvfb.kill()
        xvfb.wait()
        c.check("a lost display ends the editor", wait_for(lambda: e.proc.poll() is not None, timeout=10), "")
        swaps = [p for p in glob.glob(os.path.join(tmp, "*.sw?")) + glob.glob(os.path.join(tmp, ".*.sw?"))
                 if "gone" in os.path.basename(p)]
        body = open(swaps[0], "rb").read() if swaps else b""
        c.check("the swap file is kept with the change when the display is lost",
                b"changed before the display went" in body, swaps)
    return c.result()


if __name__ == "__main__":
    sys.exit(main())
