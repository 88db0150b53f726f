#!/usr/bin/env python3
"""The editor in a terminal (tmux) as a shell user meets it: a shell
command's output and the hit-return prompt on the normal screen, CTRL-Z and
":suspend" as a shell job that "fg" brings back (and a message where the
shell has no job control), Escape followed by "O" and a letter typed in
one write, a bracketed paste in Normal mode put as text in one change, and
the terminal's own default colours.

Usage: tty_shell_test.py KEZ. Exits 77 (skipped) when tmux or bash is
missing.
"""
import os
import re
import sys

from host_checks import read, wait_for
from tty_host_test import run_in_tmux


def checks(c, t, tmp, kez):
    a = os.path.join(tmp, "a.txt")
    with open(a, "w") as fh:
        fh.write("hello\nworld\n")
    env = ["KEZ_HOST=tty", "HOME=" + tmp, "TERM=screen"]
    # An interactive shell with job control, the editor started from it.
    t.start("sh", "cd %s\nPS1='$ ' exec bash --norc -i\n" % tmp, width=60, height=12, env=env)
    wait_for(lambda: "$" in t.screen("sh"))
    t.keys("sh", "%s a.txt\r" % kez, literal=True)

    def alternate():
        return t.run("display-message", "-p", "-t", "sh", "#{alternate_on}").strip() == "1"

    c.check("the editor shows the file", wait_for(lambda: alternate() and "world" in t.screen("sh")),
            t.screen("sh"))

    # The terminal's default colours: the text is drawn without a
    # colour of its own.
    first = t.run("capture-pane", "-e", "-p", "-t", "sh").splitlines()[0]
    before = first.split("ello")[0]  # the cursor is on the "h"
    c.check("text has the terminal's own colours", not re.search(r"\x1b\[[0-9;]*(48;|4[0-7]m|10[0-7]m)", before),
            repr(first))

    # A shell command: its line, its output and the prompt on the
    # normal screen; Return brings the window back.
    t.keys("sh", ":!echo out put; false\r", literal=True)
    shown = wait_for(lambda: not alternate() and "Press RETURN" in t.screen("sh") and t.screen("sh"))
    lines = [l.rstrip() for l in (shown or t.screen("sh")).splitlines()]
    want = [":!echo out put; false", "out put", "1 returned", "Press RETURN or enter command to continue"]
    c.check("the command and its output stay on the normal screen with the prompt",
            any(lines[i:i + 4] == want for i in range(len(lines))), t.screen("sh"))
    t.keys("sh", "\r", literal=True)
    c.check("Return gives the window back", wait_for(lambda: alternate() and "world" in t.screen("sh")),
            t.screen("sh"))

    # CTRL-Z stops the editor as a job; keys go to the shell; fg
    # redraws it.
    for how in ["C-z", ":suspend\r"]:
        t.keys("sh", how, literal=how != "C-z")
        c.check("%r stops the editor" % how, wait_for(lambda: "Stopped" in t.screen("sh") and not alternate()),
                t.screen("sh"))
        t.keys("sh", "jobs; clear\r", literal=True)
        wait_for(lambda: "Stopped" not in t.screen("sh"))
        t.keys("sh", "fg\r", literal=True)
        c.check("fg after %r redraws the window" % how,
                wait_for(lambda: alternate() and "world" in t.screen("sh") and "hello" in t.screen("sh")),
                t.screen("sh"))

    # Typed in one write: Escape then "O" and a letter is Escape, "O"
    # (open a line above) and the letter.
    t.keys("sh", "A foo\x1bOAbove\x1bjA bar\x1bOBelow\x1b:w\r", literal=True)
    want = "Above\nBelow\nhello foo bar\nworld\n"
    c.check("Escape O and a letter typed fast are three keys", wait_for(lambda: read(a) == want), repr(read(a)))

    # A bracketed paste in Normal mode: text at the cursor, one change.
    t.keys("sh", "gg0", literal=True)
    with open(os.path.join(tmp, "paste.txt"), "w") as fh:
        fh.write("one\ntwo ")
    t.run("load-buffer", os.path.join(tmp, "paste.txt"))
    t.run("paste-buffer", "-p", "-t", "sh")
    t.keys("sh", ":w\r", literal=True)
    want_paste = "one\ntwo " + want
    c.check("a bracketed paste is put as text at the cursor", wait_for(lambda: read(a) == want_paste),
            repr(read(a)))
    t.keys("sh", "u:w\r", literal=True)
    c.check("one undo takes the paste back", wait_for(lambda: read(a) == want), repr(read(a)))
    t.keys("sh", ":q\r", literal=True)
    c.check("the editor ends", wait_for(lambda: "$" in t.screen("sh").splitlines()[-1] or not alternate()),
            t.screen("sh"))

    # Without job control the editor says so and goes on.
    t.start("nojc", "cd %s\n%s a.txt\nsleep 60\n" % (tmp, kez), width=60, height=12, env=env)
    wait_for(lambda: "world" in t.screen("nojc"))
    t.keys("nojc", ":suspend\r", literal=True)
    c.check("without job control the editor says so",
            wait_for(lambda: "no job control" in t.screen("nojc")), t.screen("nojc"))
    t.keys("nojc", "x:q!\r", literal=True)


def main():
    return run_in_tmux("kez-shell-", checks, needs=("tmux", "bash"))


if __name__ == "__main__":
    sys.exit(main())
