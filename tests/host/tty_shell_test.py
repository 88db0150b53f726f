#!/usr/bin/env python3
"""The editor in a terminal (tmux) as a shell user meets it: a shell
command's output and the hit-return prompt on the normal screen, CTRL-Z and
":suspend" as a shell job that "fg" brings back (and a message where the
shell has no job control), Escape followed by "O" and a letter typed in
one write, a bracketed paste in Normal mode put as text in one change,
the terminal's own default colours, 'background' from the colour the
terminal reports, and the reason of a failed start on the normal screen.

Usage: tty_shell_test.py KEZ. Exits 77 (skipped) when tmux or bash is
missing.
"""
import os
import re
import signal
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

    # Commands typed at the prompt, and a shell after them: each starts on
    # a line of its own, and the wait after the shell shows its prompt.
    t.keys("sh", ":!echo one\r", literal=True)
    wait_for(lambda: not alternate() and "one" in t.screen("sh"))
    t.keys("sh", ":!echo two\r", literal=True)
    shown = wait_for(lambda: "two" in t.screen("sh").split(":!echo two")[-1] and t.screen("sh"))
    lines = [l.rstrip() for l in (shown or t.screen("sh")).splitlines()]
    c.check("a command typed at the prompt starts on a line of its own",
            ":!echo two" in lines and not any(l.endswith("continue:!echo two") for l in lines), t.screen("sh"))
    t.keys("sh", ":sh\r", literal=True)
    # Typed once the shell shows its prompt: keys typed before the shell
    # runs are the editor's.
    last = lambda: ([l for l in t.screen("sh").splitlines() if l.strip()] or [""])[-1]
    wait_for(lambda: not alternate() and "continue" not in last() and last().rstrip()[-1:] in "$#>")
    t.keys("sh", "echo in shell; exit\r", literal=True)
    glued = lambda: [l for l in t.screen("sh").splitlines() if "continue" in l and not l.rstrip().endswith("continue")]
    c.check("a shell after the prompt starts on a line of its own",
            wait_for(lambda: "in shell" in t.screen("sh")) and not glued(), t.screen("sh"))
    after = lambda: t.screen("sh").split("in shell")[-1]
    c.check("after the shell the wait for a key shows its prompt",
            wait_for(lambda: "Press RETURN or enter command to continue" in after()), t.screen("sh"))
    c.check("the shell reads the terminal blocking", "NDELAY" not in t.screen("sh"), t.screen("sh"))
    t.keys("sh", "\r", literal=True)
    wait_for(lambda: alternate() and "world" in t.screen("sh"))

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
    # Sequences in one write of the terminal, sent as bytes: Escape and
    # "O" with text is Escape and a line opened above; a cursor key in its
    # normal (CSI) form between typed keys is still the key.
    for typed, want in (("ggA foo\x1bO above\x1b:w\r", " above\nhello foo\nworld\n"),
                        ("ggi\x1b[Bx\x1b[Ay\x1b:w\r", "hyello\nxworld\n")):
        with open(a, "w") as fh:
            fh.write("hello\nworld\n")
        t.keys("sh", ":e!\r", literal=True)
        wait_for(lambda: "hello" in t.screen("sh") and "a.txt" in t.screen("sh"))
        t.run("send-keys", "-t", "sh", "-H", *["%02x" % b for b in typed.encode()])
        c.check("typed in one write: %r" % typed, wait_for(lambda: read(a) == want), repr(read(a)))
    t.keys("sh", ":q\r", literal=True)
    c.check("the editor ends", wait_for(lambda: "$" in t.screen("sh").splitlines()[-1] or not alternate()),
            t.screen("sh"))

    exit_checks(c, t, tmp, kez, env)

    # Without job control the editor says so and goes on.
    t.start("nojc", "cd %s\n%s a.txt\nsleep 60\n" % (tmp, kez), width=60, height=12, env=env)
    wait_for(lambda: "world" in t.screen("nojc"))
    t.keys("nojc", ":suspend\r", literal=True)
    c.check("without job control the editor says so",
            wait_for(lambda: "no job control" in t.screen("nojc")), t.screen("nojc"))
    t.keys("nojc", "x:q!\r", literal=True)

    # 'background' from the terminal's answer about its background colour
    # (tmux answers with the colour of the window's style), unless a startup
    # file set it.
    with open(os.path.join(tmp, "light.kezrc"), "w") as fh:
        fh.write("set background=light\n")
    for n, (style, rc, want) in enumerate((("bg=#101010,fg=#e0e0e0", "NONE", "dark"),
                                           ("bg=#f0f0f0,fg=#101010", "NONE", "light"),
                                           ("bg=#101010,fg=#e0e0e0", "light.kezrc", "light"))):
        t.run("set-option", "-g", "window-style", style)
        name = "bg%d" % n
        t.start(name, "cd %s\n%s -u %s a.txt\nsleep 60\n" % (tmp, kez, rc), width=60, height=12, env=env)
        wait_for(lambda: "world" in t.screen(name))
        t.keys(name, ":set bg?\r", literal=True)
        c.check("'background' %s with the window style %s and %s" % (want, style, rc),
                wait_for(lambda: "background=" + want in t.screen(name)), t.screen(name))
        t.keys(name, ":q!\r", literal=True)


def exit_checks(c, t, tmp, kez, env):
    """A start that fails says why on the normal screen: recovery of a swap
    file that has only its header."""
    f = os.path.join(tmp, "f.txt")
    with open(f, "w") as fh:
        fh.write("one\ntwo\n")
    t.start("crash", "cd %s\nexec %s -u NONE f.txt\n" % (tmp, kez), width=60, height=12, env=env)
    wait_for(lambda: "two" in t.screen("crash"))
    t.keys("crash", "dd", literal=True)
    swaps = lambda: [n for n in os.listdir(tmp) if n.endswith(".swp") and "f" in n]
    wait_for(swaps)
    pid = int(t.run("display-message", "-p", "-t", "crash", "#{pane_pid}").strip())
    os.kill(pid, signal.SIGKILL)
    c.check("a swap file with only its header is left",
            swaps() and os.path.getsize(os.path.join(tmp, swaps()[0])) == 4096, swaps())
    t.start("recover", "cd %s\n%s -u NONE -r f.txt\necho rc=$?\nsleep 60\n" % (tmp, kez), width=60, height=12,
            env=env)
    shown = wait_for(lambda: "rc=" in t.screen("recover") and t.screen("recover"))
    c.check("the failed recovery's reason is on the screen after the editor ended",
            shown and "Unable to read block 1 from" in shown and "rc=1" in shown, t.screen("recover"))


def main():
    return run_in_tmux("kez-shell-", checks, needs=("tmux", "bash"))


if __name__ == "__main__":
    sys.exit(main())
