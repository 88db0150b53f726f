#!/usr/bin/env python3
"""The X11 host on a real X server: the probe program runs under Xvfb.

Usage: x11_host_test.py HOST_PROBE X11_PEEK

xdotool types and finds the window, x11_peek (another X client) reads its
pixels, closes it and drops files on it, xclip reads and sets the
CLIPBOARD selection. Every wait is bounded. Exits 77 (skipped) when Xvfb,
xdotool or xclip is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from host_checks import WAIT, Checks, read, wait_for




def start_xvfb():
    """Starts Xvfb on a free display; gives the process and the display."""
    r, w = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1024x768x24", "-nolisten", "tcp"],
                            pass_fds=[w], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    end = time.time() + 10
    while time.time() < end and not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            break
        number += chunk
    os.close(r)
    if not number.strip():
        proc.kill()
        return None, None
    return proc, ":" + number.decode().strip()


def x11_session(tools):
    """An X server of its own for a test that needs `tools`: the server
    and its display, or (None, None) after saying why the test is skipped."""
    missing = [p for p in ("Xvfb",) + tuple(tools) if not shutil.which(p)]
    if missing:
        print("SKIP: %s not installed" % ", ".join(missing))
        return None, None
    xvfb, display = start_xvfb()
    if not xvfb:
        print("SKIP: Xvfb does not start")
    return xvfb, display


def x11_env(display, **extra):
    """The environment of a program on the display: the x11 host, the C
    locale, and `extra`."""
    env = dict(os.environ, DISPLAY=display, KEZ_HOST="x11", LANG="C", **extra)
    env.pop("LC_ALL", None)
    env.pop("LC_CTYPE", None)
    return env


def stop_xvfb(proc):
    """Ends Xvfb and waits for it, so that its lock file and sockets are
    gone before another server looks for a free display."""
    proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


class X11Session:
    """An X server and a folder of its own for a test that needs `tools`
    (false when the test is skipped: x11_session said why). As a `with`
    block it ends, on the way out, what was left running in `procs`
    (processes, or objects with an end()), the server, and the folder."""

    def __init__(self, prefix, tools):
        self.xvfb, self.display = x11_session(tools)
        self.tmp = tempfile.mkdtemp(prefix=prefix) if self.xvfb else None
        self.procs = []

    def __bool__(self):
        return bool(self.xvfb)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        for p in self.procs:
            if hasattr(p, "end"):
                p.end()
            elif p.poll() is None:
                p.kill()
                p.wait()
        stop_xvfb(self.xvfb)
        shutil.rmtree(self.tmp, ignore_errors=True)
        return False


def read_shot(peek, win, path, run):
    """The window's pixels: a function of (x, y) giving the RGB bytes."""
    ok = run(peek, "dump", win, path).returncode == 0
    data = open(path, "rb").read() if ok else b"P6\n1 1\n255\n\xff\xff\xff"
    header = data.split(b"\n", 3)
    width = int(header[1].split()[0])
    pixels = header[3]
    return lambda x, y: pixels[(y * width + x) * 3:(y * width + x) * 3 + 3]


def utf8_fallback_checks(c, probe, peek, env, run, tmp, procs):
    """In UTF-8 a character the monospace font has no glyph for is drawn
    with a font that has one, in its own cell: it leaves glyph pixels there
    unlike the missing-glyph sign of a character no font has (Ethiopic; the
    machine has the DejaVu fonts), and none in the blank cell after it."""
    found = [("a Georgian capital", "\u10a0"), ("a Tifinagh letter", "\u2d30"),
             ("a math letter beyond 16 bits", "\U0001d538")]
    text = "".join(ch + " " for _, ch in found) + "\u1200 "
    log = os.path.join(tmp, "utf8.log")
    app = subprocess.Popen([probe, "--log", log, "--size", "400x300", "--utf8", text], env=env,
                           stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    procs.append(app)
    wait_for(lambda: "READY" in read(log))
    win = wait_for(lambda: run("xdotool", "search", "--name", "^Kez probe$").stdout.split())
    cell = [l.split()[1:] for l in read(log).splitlines() if l.startswith("CELL ")]
    if not (win and cell):
        c.check("the UTF-8 probe starts", False, read(log))
        return
    cw, ch = int(cell[0][0]), int(cell[0][1])
    run("xdotool", "sleep", "0.2")
    pixel = read_shot(peek, win[0], os.path.join(tmp, "utf8.ppm"), run)

    def cell_pixels(col):
        """The cell's pixels of the third row, and which of them are dark."""
        spots = [(x, y) for y in range(2 * ch, 3 * ch) for x in range(col * cw, (col + 1) * cw)]
        shot = [pixel(x, y) for x, y in spots]
        return shot, [p for p in shot if max(p) < 100]

    missing, _ = cell_pixels(2 * len(found))
    for i, (name, _) in enumerate(found):
        shot, dark = cell_pixels(2 * i)
        after, after_dark = cell_pixels(2 * i + 1)
        c.check("%s the monospace font lacks is drawn from another font" % name,
                len(dark) > 5 and shot != missing and not after_dark,
                "%d dark pixels, %s the missing-glyph sign, %d dark in the next cell" %
                (len(dark), "same as" if shot == missing else "unlike", len(after_dark)))
    # Closed, the program gives the fonts found back with its own (the
    # sanitizer build checks that nothing is left or freed twice).
    run(peek, "close", win[0])
    try:
        err = app.communicate(timeout=10)[1].decode(errors="replace")
    except subprocess.TimeoutExpired:
        err = "still running"
    c.check("the UTF-8 probe ends cleanly", app.returncode == 0, err)


def main():
    probe, peek = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    session = X11Session("kez-x11-", ("xdotool", "xclip"))
    if not session:
        return 77
    c = Checks()
    tmp, procs = session.tmp, session.procs
    env = x11_env(session.display)

    def run(*args, **kw):
        return subprocess.run(list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=15, **kw)

    def lines(log):
        return read(log).splitlines()

    with session:
        log = os.path.join(tmp, "probe.log")
        app = subprocess.Popen([probe, "--log", log, "--size", "400x300"], env=env,
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        procs.append(app)
        ready = wait_for(lambda: "READY" in read(log))
        win = wait_for(lambda: run("xdotool", "search", "--name", "^Kez probe$").stdout.split())
        c.check("the window appears", ready and win, read(log))
        if not (ready and win):
            return 1
        win = win[0]
        geometry = run("xdotool", "getwindowgeometry", "--shell", win).stdout
        c.check("at the size asked for", "WIDTH=400" in geometry and "HEIGHT=300" in geometry, geometry)

        def typed(args, expect):
            since = len(lines(log))
            run("xdotool", *args)
            wait_for(lambda: all(any(l.startswith(e) for l in lines(log)[since:]) for e in expect))
            return lines(log)[since:]

        run("xdotool", "windowfocus", "--sync", win)
        cases = [
            (["type", "a"], ["KD65", "C97"]),
            (["key", "shift+b"], ["S-KD16", "S-KD66", "C66"]),
            (["key", "Up"], ["KD38"]),
            (["key", "F5"], ["KD116"]),
            (["key", "shift+F5"], ["S-KD16", "S-KD116"]),
            (["key", "ctrl+a"], ["C-KD17", "C-KD65", "C1"]),
            (["key", "alt+x"], ["A-SKD18", "A-SKD88", "SC120"]),
            (["key", "KP_Add"], ["KD107", "C43"]),
        ]
        for args, expect in cases:
            got = typed(args, expect)
            c.check("key %s" % " ".join(args[1:]), [l for l in got if not l.startswith("KU")][:len(expect)] == expect,
                    "got %r, expected %r" % (got, expect))

        # The greeting's cells: dark pixels in the text, white around it.
        run("xdotool", "sleep", "0.2")
        shot = os.path.join(tmp, "shot.ppm")
        ok = run(peek, "dump", win, shot).returncode == 0
        with open(shot, "rb") as fh:
            data = fh.read()
        header = data.split(b"\n", 3)
        width, height = map(int, header[1].split())
        pixels = header[3]

        def pixel(x, y):
            i = (y * width + x) * 3
            return pixels[i:i + 3]

        # The text at the top left (the size and the greeting) has dark
        # pixels; the right part of the first rows is blank.
        dark = [(x, y) for y in range(0, 60) for x in range(0, 60) if max(pixel(x, y)) < 100]
        blank = all(pixel(x, y) == b"\xff\xff\xff" for y in range(0, 60) for x in range(200, 380))
        c.check("a screenshot shows text", ok and len(dark) > 20 and blank,
                "%d dark pixels, blank right side %s" % (len(dark), blank))
        points = run(peek, "pixels", win, "395,150", "395,2").stdout.split()
        c.check("the scrollbar is drawn at the right edge", points and all(p != "#ffffff" for p in points), points)

        # The font dialog: a window of its own listing the fixed-pitch
        # families, the first ("Fixedsys") chosen; Down and Return pick the
        # next one.
        since = len(lines(log))
        run("xdotool", "key", "ctrl+f")
        dialog = wait_for(lambda: run("xdotool", "search", "--name", "^Font$").stdout.split())
        if dialog:
            run("xdotool", "windowfocus", "--sync", dialog[0])
            run("xdotool", "key", "Down", "Return")
        picked = wait_for(lambda: [l for l in lines(log)[since:] if l.startswith("FONT ")])
        families = run("fc-list", ":spacing=mono", "family").stdout
        c.check("the font dialog lists the fixed-pitch families", dialog and picked and picked[0] != "FONT none" and
                picked[0][5:] in families, repr(picked))
        run("xdotool", "windowfocus", "--sync", win)

        got = typed(["key", "ctrl+y"], ["C25", "COPIED"])
        text = run("xclip", "-selection", "clipboard", "-o").stdout
        c.check("another client reads the CLIPBOARD selection as UTF-8", text == "Kez probe clipboard \u00e4",
                repr(text))
        targets = run("xclip", "-selection", "clipboard", "-o", "-t", "TARGETS").stdout.split()
        c.check("the private format is a target of its own", "KezClipboard" in targets and "UTF8_STRING" in targets,
                targets)
        raw = subprocess.run(["xclip", "-selection", "clipboard", "-o", "-t", "KezClipboard"], env=env,
                             stdout=subprocess.PIPE, timeout=15).stdout
        # The block as the program filled it: type byte, text, NUL.
        c.check("the private format keeps the editor's bytes", raw == b"CKez probe clipboard \xe4\0", repr(raw))
        typed(["key", "ctrl+b"], ["C2", "COPIED 300003"])
        big = subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=env, stdout=subprocess.PIPE,
                             timeout=15).stdout
        c.check("a large text goes in pieces (INCR)", len(big) == 300003 and big.endswith(b"end"), len(big))

        # Another client owns the clipboard; the probe reads it.
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xclip)
        xclip.communicate("from xclip \u00e9".encode(), timeout=10)
        got = typed(["key", "ctrl+v"], ["C22", "CLIP"])
        c.check("the CLIPBOARD of another client is read", "CLIP from xclip \u00e9" in got, repr(got))
        big_in = os.path.join(tmp, "big.txt")
        with open(big_in, "w") as fh:
            fh.write("y" * 200000)
        subprocess.run(["xclip", "-selection", "clipboard", "-i", big_in], env=env, timeout=15,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        got = typed(["key", "ctrl+v"], ["C22", "CLIP"])
        c.check("a large text of another client is read (INCR)", "CLIP 200000 bytes" in got, repr(got))

        dropped = os.path.join(tmp, "a b.txt")
        open(dropped, "w").close()
        since = len(lines(log))
        r = run(peek, "drop", win, dropped.replace(" ", "%20"))
        got = wait_for(lambda: [l for l in lines(log)[since:] if l.startswith("DROP")])
        c.check("a file dropped by XDND arrives as WM_DROPFILES", r.returncode == 0 and len(got) == 1 and
                got[0].lower().endswith("a b.txt"), repr(got) + r.stderr)

        since = len(lines(log))
        run(peek, "close", win)
        closed = wait_for(lambda: "CLOSE" in lines(log)[since:])
        try:
            app.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        c.check("a close request arrives as WM_CLOSE", closed and app.returncode == 0, read(log))

        # SIGTERM is the end of the session here too.
        log2 = os.path.join(tmp, "term.log")
        app2 = subprocess.Popen([probe, "--log", log2], env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        procs.append(app2)
        wait_for(lambda: "READY" in read(log2))
        app2.terminate()
        try:
            app2.wait(timeout=5)
        except subprocess.TimeoutExpired:
            pass
        c.check("SIGTERM ends the session (exit 1)", app2.returncode == 1 and "ENDSESSION" in read(log2), read(log2))

        utf8_fallback_checks(c, probe, peek, env, run, tmp, procs)
    return c.result()


if __name__ == "__main__":
    sys.exit(main())
