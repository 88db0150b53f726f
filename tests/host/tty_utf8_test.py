#!/usr/bin/env python3
"""The editor in a UTF-8 terminal (tmux): started in a UTF-8 locale its
'encoding' is "utf-8", a UTF-8 file shows its characters (two and three
bytes, wide, with a combining mark), the cursor column counts their cells,
and a typed "é" is stored as the bytes c3 a9. With 'encoding' "latin1" the
same typed "é" is the Windows byte e9.

Usage: tty_utf8_test.py KEZ. Exits 77 (skipped) when tmux is missing.
"""
import os
import sys

from host_checks import wait_for
from tty_host_test import run_in_tmux


def checks(c, t, tmp, kez):
    text = "Café crème €5 中文 x\u0301!"
    with open(os.path.join(tmp, "a.txt"), "wb") as fh:
        fh.write((text + "\n").encode("utf-8"))
    env = ["KEZ_HOST=tty", "HOME=" + tmp, "LANG=C.UTF-8"]
    # "utf-8" comes from the locale; "latin1" is set.
    for enc, stored in (("utf-8", "é".encode("utf-8")), ("latin1", b"\xe9")):
        out = os.path.join(tmp, "out-" + enc)
        name = "ed-" + enc
        setting = "" if enc == "utf-8" else "-c 'set enc=latin1' "
        t.start(name, "cd %s\n%s %sa.txt\nsleep 60\n" % (tmp, kez, setting),
                width=60, height=10, env=env)
        if enc == "utf-8":
            c.check("the file shows its characters",
                    wait_for(lambda: text in t.screen(name)), t.screen(name))
            t.keys(name, ":set enc?\r", literal=True)
            c.check("the UTF-8 locale gives 'encoding' utf-8",
                    wait_for(lambda: "encoding=utf-8" in t.screen(name)), t.screen(name))

            def cursor_x():
                return int(t.run("display-message", "-p", "-t", name, "#{cursor_x}").strip())

            # The terminal's cursor stands where the host puts it; what
            # counts is how far "$" moves it from the first character.
            t.keys(name, "0", literal=True)
            wait_for(lambda: cursor_x() <= 1)
            first = cursor_x()
            t.keys(name, "$", literal=True)
            c.check("the cursor counts cells: the last character is 20 cells on",
                    wait_for(lambda: cursor_x() - first == 20), cursor_x() - first)
        else:
            wait_for(lambda: "Caf" in t.screen(name))
        t.keys(name, "A é\x1b:w! %s\r" % out, literal=True)
        c.check("with %s a typed e acute is stored as %s" % (enc, stored.hex()),
                wait_for(lambda: os.path.exists(out) and open(out, "rb").read() ==
                         (text + " ").encode("utf-8") + stored + b"\n"),
                open(out, "rb").read() if os.path.exists(out) else "no file")
        if enc == "utf-8":
            # A paste in Insert mode keeps every byte, 0x80 inside "À"
            # and the Tab included.
            pasted = "À Û € x\ty"
            src = os.path.join(tmp, "paste.src")
            with open(src, "wb") as fh:
                fh.write(pasted.encode("utf-8"))
            t.keys(name, "o", literal=True)
            t.run("load-buffer", "-b", "u", src)
            t.run("paste-buffer", "-p", "-r", "-b", "u", "-t", name)
            t.keys(name, "\x1b:w! %s\r" % out, literal=True)
            c.check("a pasted UTF-8 line comes out as it was",
                    wait_for(lambda: open(out, "rb").read().endswith(b"\n" + pasted.encode("utf-8") + b"\n")),
                    open(out, "rb").read())
        t.keys(name, ":q!\r", literal=True)


def main():
    return run_in_tmux("kez-utf8-", checks)


if __name__ == "__main__":
    sys.exit(main())
