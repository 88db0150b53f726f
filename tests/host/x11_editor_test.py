#!/usr/bin/env python3
"""The editor's GUI on a real X server (Xvfb): register "*" exchanges text
with another program (xclip) through the CLIPBOARD selection with "\n"
line ends (several lines are characters unless they end in a line break),
PRIMARY follows what the editor puts on the clipboard and the middle
button pastes another program's PRIMARY, xdotool clicks and drags position
the cursor, make a Visual area and a modeless selection, and the window's
title names the file; with 'encoding' "utf-8" typed and pasted characters
are stored as UTF-8, and started in a UTF-8 locale the editor has it and
its title shows a UTF-8 file name.

Usage: x11_editor_test.py KEZ. Exits 77 (skipped) when Xvfb, xdotool or
xclip is missing.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from host_checks import Checks, read, wait_for
from x11_host_test import X11Session, start_xvfb, stop_xvfb, x11_env


def slow_for(text):
    """xdotool's delay between keys for `text`: a character the keyboard
    has no key for is typed through a spare key given it for a moment, and
    the editor must look the key up before xdotool takes the character back,
    which a busy machine can delay; such text is typed slowly."""
    return "15" if text.isascii() else "250"


def main():
    kez = os.path.abspath(sys.argv[1])
    session = X11Session("kez-x11ed-", ("xdotool", "xclip"))
    if not session:
        return 77
    c = Checks()
    tmp, procs = session.tmp, session.procs
    # The editor runs in the C locale ('encoding' "latin1") unless a check
    # says otherwise; xdotool and xclip in a UTF-8 one, which xdotool needs
    # to type characters beyond ASCII.
    env = x11_env(session.display, HOME=tmp)
    tool_env = dict(env, LANG="C.UTF-8")

    def run(*args, **kw):
        return subprocess.run(list(args), env=tool_env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=15, **kw)

    with session:
        with open(os.path.join(tmp, "a.txt"), "w") as fh:
            fh.write("one two three\nfour five\nsix\n")
        for attempt in range(2):
            app = subprocess.Popen([kez, "-g", "a.txt"], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
            procs.append(app)
            win = wait_for(lambda: app.poll() is not None or run("xdotool", "search", "--name", "Kez").stdout.split(),
                           timeout=20)
            # An editor that could not reach a busy display is started once
            # more.
            if app.poll() is None:
                break
            win = None
        c.check("the window appears", bool(win))
        if not win:
            return 1
        win = win[-1]
        run("xdotool", "windowfocus", "--sync", win)

        def keys(text):
            run("xdotool", "type", "--window", win, "--delay", slow_for(text), text)

        def written(name):
            path = os.path.join(tmp, name)
            return wait_for(lambda: read(path)) and read(path)

        def clipboard(selection="clipboard"):
            # The bytes as they are: no line-end translation.
            return subprocess.run(["xclip", "-selection", selection, "-o"], env=tool_env, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE, timeout=15).stdout.decode("utf-8", "replace")

        def offer(text, selection="clipboard"):
            """Another program owns the selection with the text (xclip stays
            to answer)."""
            x = subprocess.Popen(["xclip", "-selection", selection, "-i"], env=tool_env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            procs.append(x)
            x.communicate(text.encode(), timeout=10)
            wait_for(lambda: clipboard(selection) == text)

        # Without scrollbars and menu the text area is the whole window:
        # 80 x 24 cells.
        keys(":set go=\r")
        time.sleep(0.5)
        geometry = dict(l.split("=") for l in run("xdotool", "getwindowgeometry", "--shell", win).stdout.split())
        cw, ch = int(geometry["WIDTH"]) / 80.0, int(geometry["HEIGHT"]) / 24.0

        def at(row, col):
            return ["mousemove", "--window", win, str(int(col * cw + cw / 2)), str(int(row * ch + ch / 2))]

        # A yank into "*" is on the CLIPBOARD for other programs.
        keys('"*yy')
        got = wait_for(lambda: clipboard() == "one two three\n" and clipboard())
        c.check("another program reads what \"*yy yanked", got == "one two three\n", repr(clipboard()))

        c.check("the window's title names the file", run("xdotool", "getwindowname", win).stdout.strip() == "a.txt - Kez",
                run("xdotool", "getwindowname", win).stdout)

        # Another program's text comes back through "*": several lines
        # without a line break at the end are put as characters, text that
        # ends in one as lines.
        offer("from xclip")
        keys('"*P:w out1.txt\r')
        got = written("out1.txt")
        c.check("\"*P puts another program's text", got == "from xclipone two three\nfour five\nsix\n", repr(got))
        for text, name, want in [
            ("x1\nx2", "lines1.txt", "from xclipone two three\nfour five\nsixx1\nx2\n"),
            ("y1\ny2\n", "lines2.txt", "from xclipone two three\nfour five\nsixx1\nx2\ny1\ny2\n"),
        ]:
            offer(text)
            keys('G$"*p:w %s\r' % name)
            got = written(name)
            c.check("\"*p of %r" % text, got == want, repr(got))
        keys(":e! out1.txt\r")

        # A click on "f" of "five", then x.
        keys(":set mouse=a\r")
        run("xdotool", *at(1, 5), "click", "1")
        keys("x:w out2.txt\r")
        got = written("out2.txt")
        c.check("a click puts the cursor on the clicked character", got == "from xclipone two three\nfour ive\nsix\n",
                repr(got))

        # A drag over "six" makes a Visual area; "*y puts it on the clipboard.
        run("xdotool", *at(2, 0), "mousedown", "1", *at(2, 1), *at(2, 2), "mouseup", "1")
        keys('"*y')
        got = wait_for(lambda: clipboard() == "six" and clipboard())
        c.check("a drag makes a Visual area", got == "six", repr(clipboard()))

        # A Visual area made with keys owns PRIMARY without "a" in
        # 'guioptions', and follows the cursor; CLIPBOARD keeps its text.
        keys("\x1bggwve")
        got = wait_for(lambda: clipboard("primary") == "xclipone" and clipboard("primary"))
        c.check("a Visual area owns PRIMARY", got == "xclipone", repr(clipboard("primary")))
        keys("\x1bVj")
        want = "from xclipone two three\nfour ive\n"
        got = wait_for(lambda: clipboard("primary") == want and clipboard("primary"))
        c.check("a linewise Visual area owns PRIMARY with \"\\n\" line ends", got == want,
                repr(clipboard("primary")))
        c.check("CLIPBOARD keeps its text while PRIMARY follows the Visual area", clipboard() == "six",
                repr(clipboard()))
        # The middle button in the editor pastes that PRIMARY, not CLIPBOARD.
        keys("\x1bggwve")
        wait_for(lambda: clipboard("primary") == "xclipone")
        run("xdotool", *at(2, 0), "click", "2")
        keys(":w out4.txt\r")
        got = written("out4.txt")
        c.check("the middle button pastes the Visual area's PRIMARY", got and got.count("xclipone") == 2
                and "six" not in got.replace("six", "", 1), repr(got))
        keys(":e! out1.txt\r")
        # The area's text is made when it is wanted: an operator that ends
        # the area leaves it in PRIMARY though nobody asked while it was made.
        keys("gg2wve")
        time.sleep(0.5)  # the screen is updated: the area is offered
        keys("d")
        got = wait_for(lambda: clipboard("primary") == "two" and clipboard("primary"))
        c.check("an operator leaves the area it ends in PRIMARY", got == "two", repr(clipboard("primary")))
        keys(":e! out1.txt\r")

        # With the mouse off a drag selects screen cells; the release hands
        # them to the clipboard.
        keys(":set mouse=\r")
        run("xdotool", *at(1, 0), "mousedown", "1", *at(1, 2), *at(1, 3), "mouseup", "1")
        got = wait_for(lambda: clipboard() == "four" and clipboard())
        c.check("a modeless selection goes to the clipboard", got == "four", repr(clipboard()))
        got = wait_for(lambda: clipboard("primary") == "four" and clipboard("primary"))
        c.check("a modeless selection owns PRIMARY", got == "four", repr(clipboard("primary")))

        # Another program's PRIMARY is pasted by the middle button.
        offer("mid", "primary")
        keys(":set mouse=a\r")
        run("xdotool", *at(0, 0), "click", "2")
        keys(":w out5.txt\r")
        got = written("out5.txt")
        c.check("the middle button pastes another program's PRIMARY", got is not None and "mid" in got, repr(got))

        # UTF-8 text: typed characters and the clipboard's text are stored as
        # their UTF-8 bytes.
        keys(":set enc=utf-8\r")
        keys("Go\u00e9\u20ac\x1b")
        xclip = subprocess.Popen(["xclip", "-selection", "clipboard", "-i"], env=tool_env, stdin=subprocess.PIPE,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        procs.append(xclip)
        xclip.communicate("ü中".encode("utf-8"), timeout=10)
        keys('"*p:w out9.txt\r')
        got = written("out9.txt")
        want = "é€ü中\n".encode("utf-8")
        last = open(os.path.join(tmp, "out9.txt"), "rb").read().split(b"\n")[-2] + b"\n" if got else b""
        c.check("with 'encoding' utf-8 typed and pasted characters are stored as UTF-8", last == want, repr(last))
        keys(":q!\r")
        c.check("the editor ends", wait_for(lambda: app.poll() is not None), "")
    utf8_locale_checks(kez, c)
    return c.result()


def utf8_locale_checks(kez, c):
    """Started in a UTF-8 locale 'encoding' is "utf-8": a file of UTF-8
    characters (two and three bytes, wide, with a combining mark) with a
    UTF-8 name shows the name in the title, and a typed e acute is stored as
    c3 a9. On an X server of its own: keys typed to the editor before went
    through other keyboard mappings."""
    xvfb, display = start_xvfb()
    if not xvfb:
        c.check("Xvfb starts again", False)
        return
    tmp = tempfile.mkdtemp(prefix="kez-x11utf8-")
    env = x11_env(display, HOME=tmp)
    env["LANG"] = "C.UTF-8"

    def run(*args):
        return subprocess.run(list(args), env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=15)

    app = None
    try:
        name = "caf\u00e9\u4e2d.txt"
        text = "cr\u00e8me \u20ac \u4e2d\u6587 x\u0301"
        with open(os.path.join(tmp, name), "wb") as fh:
            fh.write((text + "\n").encode("utf-8"))
        app = subprocess.Popen([kez, "-g", name], env=env, cwd=tmp, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        win = wait_for(lambda: run("xdotool", "search", "--name", "^caf").stdout.split(), timeout=20)
        got = run("xdotool", "getwindowname", win[-1]).stdout.strip() if win else ""
        c.check("in a UTF-8 locale the title shows the UTF-8 file name", got == name + " - Kez", repr(got))
        if not win:
            return
        win = win[-1]
        run("xdotool", "windowfocus", "--sync", win)
        for keys in ("A \u00e9\x1b", ":w! out.txt\r"):
            run("xdotool", "type", "--window", win, "--delay", slow_for(keys), keys)
        out = os.path.join(tmp, "out.txt")
        want = (text + " \u00e9\n").encode("utf-8")
        wait_for(lambda: read(out))
        data = open(out, "rb").read() if os.path.exists(out) else b""
        c.check("a typed e acute is stored as c3 a9", data == want, repr(data))
        run("xdotool", "type", "--window", win, "--delay", "15", ":q!\r")
        c.check("the editor ends", wait_for(lambda: app.poll() is not None), "")
    finally:
        if app and app.poll() is None:
            app.kill()
            app.wait()
        stop_xvfb(xvfb)
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
