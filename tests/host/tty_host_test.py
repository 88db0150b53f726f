#!/usr/bin/env python3
"""The terminal host in a real terminal: the probe program runs in tmux.

Usage: tty_host_test.py HOST_PROBE [KEZ]

With KEZ the editor itself is run too: Escape typed with ":q" in one write
quits it, and the terminal is restored.

Each check types through tmux (send-keys), then reads the probe's log of
the messages it received, the pane's text (capture-pane) or the pane's
modes (display-message). Every wait is bounded. Exits 77 (skipped) when
tmux is not installed.
"""
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from host_checks import WAIT, Checks, read, wait_for


class Tmux:
    def __init__(self, tmp):
        self.socket = "kez-tty-%d" % os.getpid()
        self.tmp = tmp

    def run(self, *args, check=True):
        return subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null"] + list(args),
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              timeout=10, check=check).stdout

    def start(self, name, script, width=90, height=30, env=None):
        path = os.path.join(self.tmp, name + ".sh")
        with open(path, "w") as fh:
            fh.write(script)
        # The C locale ('encoding' "latin1") unless the check gives its own.
        cmd = "env -u DISPLAY -u LC_ALL -u LC_CTYPE LANG=C %s /bin/sh %s" % (" ".join(env or []), path)
        self.run("new-session", "-d", "-x", str(width), "-y", str(height), "-s", name, cmd)
        self.run("set-option", "-t", name, "remain-on-exit", "on")

    def keys(self, name, *keys, literal=False):
        self.run("send-keys", "-t", name, *(["-l"] if literal else []), *keys)

    def screen(self, name):
        return self.run("capture-pane", "-p", "-t", name)

    def modes(self, name):
        fmt = "#{alternate_on} #{cursor_flag} #{mouse_any_flag} #{mouse_sgr_flag} #{keypad_flag}"
        return self.run("display-message", "-p", "-t", name, fmt).strip()

    def kill(self):
        self.run("kill-server", check=False)





def run_in_tmux(prefix, checks, needs=("tmux",)):
    """Runs checks(c, t, tmp, kez) with a Checks counter, a Tmux server and a
    folder of their own for the editor named by the first argument; prints
    the count and gives the exit code (77 when a program it needs is
    missing)."""
    kez = os.path.abspath(sys.argv[1])
    if not all(shutil.which(program) for program in needs):
        print("SKIP: %s not installed" % " or ".join(needs))
        return 77
    c = Checks()
    tmp = tempfile.mkdtemp(prefix=prefix)
    t = Tmux(tmp)
    try:
        checks(c, t, tmp, kez)
    finally:
        t.kill()
        shutil.rmtree(tmp, ignore_errors=True)
    return c.result()

def log_lines(path):
    return read(path).splitlines()


def new_lines(path, since):
    return log_lines(path)[since:]


def typed(t, name, log, keys, expect, literal=False, settle=None):
    """Types keys and waits until the log has grown by the expected lines."""
    since = len(log_lines(log))
    t.keys(name, *keys, literal=literal)
    wait_for(lambda: all(any(line.startswith(e) for line in new_lines(log, since)) for e in expect))
    return new_lines(log, since)


RESTORED = "0 1 0 0 0"  # normal screen, cursor shown, no mouse reports, normal keypad


def terminal_restored(stty_file):
    text = read(stty_file)
    words = text.split()
    return "icanon" in words and "echo" in words and "isig" in words


def main():
    probe = os.path.abspath(sys.argv[1])
    kez = os.path.abspath(sys.argv[2]) if len(sys.argv) > 2 else None
    if not shutil.which("tmux"):
        print("SKIP: tmux is not installed")
        return 77
    c = Checks()
    tmp = tempfile.mkdtemp(prefix="kez-tty-")
    t = Tmux(tmp)
    try:
        log = os.path.join(tmp, "probe.log")
        after = os.path.join(tmp, "after.stty")
        during = os.path.join(tmp, "during.stty")
        rc = os.path.join(tmp, "rc")
        t.start("main", "%s --log %s --shell 'stty -a > %s'\necho $? > %s\nstty -a > %s\nsleep 60\n"
                % (probe, log, during, rc, after),
                env=["KEZ_HOST=tty", "COLORTERM=truecolor"])
        ready = wait_for(lambda: "READY" in read(log) and "size 89x30" in t.screen("main"))
        c.check("the window fills the terminal, less the scrollbar column", ready, t.screen("main"))
        if not ready:
            return 1
        screen = t.screen("main")
        c.check("text is shown, in UTF-8", "Hello, w\u00f6rld" in screen, screen)
        c.check("raw mode, alternate screen, pointer reports, normal keypad", t.modes("main") == "1 0 1 1 0",
                t.modes("main"))

        cases = [
            (["a"], ["KD65", "C97"]),
            (["A"], ["S-KD16", "S-KD65", "C65"]),
            (["C-a"], ["C-KD17", "C-KD65", "C1"]),
            (["Up"], ["KD38"]),
            (["C-Left"], ["C-KD17", "C-KD37"]),
            (["Home"], ["KD36"]),
            (["End"], ["KD35"]),
            (["PPage"], ["KD33"]),
            (["NPage"], ["KD34"]),
            (["IC"], ["KD45"]),
            (["DC"], ["KD46"]),
            (["F1"], ["KD112"]),
            (["F5"], ["KD116"]),
            (["S-F5"], ["S-KD16", "S-KD116"]),
            (["C-F12"], ["C-KD17", "C-KD123"]),
            (["F10"], ["SKD121"]),
            (["BSpace"], ["KD8", "C8"]),
            (["BTab"], ["S-KD16", "S-KD9", "C9"]),
            # The keypad stays in its normal mode: its keys type their
            # characters.
            (["KP5"], ["KD53", "C53"]),
            (["KP*"], ["S-KD16", "S-KD56", "C42"]),
            (["\u00e9"], ["C233"]),
        ]
        for keys, expect in cases:
            got = typed(t, "main", log, keys, expect)
            c.check("key %s" % " ".join(keys), got[:len(expect)] == expect, "got %r, expected %r" % (got, expect))
        # Escape alone: after the wait for the rest of a sequence.
        got = typed(t, "main", log, ["Escape"], ["KD27", "C27"])
        c.check("key Escape", got[:2] == ["KD27", "C27"], repr(got))

        # Escape and the next key in one write arrive as themselves, never
        # as Alt with the key; so does Escape before "[" "[", which is no
        # complete sequence.
        esc = ["KD27", "C27"]
        for keys, expect in (("\x1bj", esc + ["KD74", "C106"]),
                             ("\x1b:", esc + ["S-KD16", "S-KD186", "C58"]),
                             ("\x1bO", esc + ["S-KD16", "S-KD79", "C79"]),
                             ("\x1b[[", esc + ["KD219", "C91", "KD219", "C91"])):
            got = typed(t, "main", log, [keys], expect, literal=True)
            c.check("Escape and a key in one write: %r" % keys, got[:len(expect)] == expect,
                    "got %r, expected %r" % (got, expect))
        # Alt with a letter comes in the unambiguous forms the host asks the
        # terminal for: "CSI u" and xterm's modifyOtherKeys.
        for form in ("\x1b[120;3u", "\x1b[27;3;120~"):
            expect = ["A-SKD18", "A-SKD88", "SC120"]
            got = typed(t, "main", log, [form], expect, literal=True)
            c.check("Alt+x as %r" % form, got[:len(expect)] == expect, "got %r, expected %r" % (got, expect))

        got = typed(t, "main", log, ["\x1b[<0;5;3M\x1b[<32;7;3M\x1b[<0;7;3m"], ["LD 4,2", "MOVE 6,2", "LU 6,2"],
                    literal=True)
        c.check("SGR pointer reports", got[:3] == ["LD 4,2", "MOVE 6,2", "LU 6,2"], repr(got))

        # The scrollbar's track (192, 192, 192) in 24-bit colour.
        coloured = t.run("capture-pane", "-e", "-p", "-t", "main")
        c.check("24-bit colours with COLORTERM=truecolor", "48;2;192;192;192" in coloured, coloured[:300])

        got = typed(t, "main", log, ["C-f"], ["C6"])
        dialog = wait_for(lambda: "Fixedsys" in t.screen("main") and "Terminal" in t.screen("main"))
        got = typed(t, "main", log, ["Down", "Enter"], ["FONT"])
        c.check("the font dialog", dialog and "FONT Terminal" in got, repr(got) + t.screen("main"))

        since = len(log_lines(log))
        t.run("resize-window", "-t", "main", "-x", "100", "-y", "35")
        resized = wait_for(lambda: "SIZE 100 35" in new_lines(log, since) and "size 99x35" in t.screen("main"))
        c.check("a resize of the terminal resizes the window", resized, "\n".join(new_lines(log, since)))

        t.run("set-option", "-g", "set-clipboard", "on")
        got = typed(t, "main", log, ["C-y"], ["C25", "COPIED 21"])
        buffer = wait_for(lambda: t.run("show-buffer", check=False))
        c.check("a copy reaches the terminal's clipboard (OSC 52)", buffer == "Kez probe clipboard \u00e4",
                repr(buffer))
        got = typed(t, "main", log, ["C-v"], ["C22", "CLIP", "CLIPK"])
        c.check("the clipboard in memory", "CLIP Kez probe clipboard \u00e4" in got and
                "CLIPK CKez probe clipboard \u00e4" in got, repr(got))

        got = typed(t, "main", log, ["C-x"], ["C24", "SHELL 0"])
        c.check("a shell command runs in cooked mode", "SHELL 0" in got and terminal_restored(during),
                repr(got) + read(during))
        back = wait_for(lambda: t.modes("main") == "1 0 1 1 0" and "size 99x35" in t.screen("main"))
        c.check("the window comes back after the shell command", back, t.modes("main"))

        # SIGINT from outside is Ctrl-Break; the program goes on.
        pid = int(read(log).split("READY ")[1].split()[0])
        since = len(log_lines(log))
        os.kill(pid, signal.SIGINT)
        interrupted = wait_for(lambda: "C-KD3" in new_lines(log, since))
        got = typed(t, "main", log, ["b"], ["KD66", "C98"])
        c.check("SIGINT is Ctrl-Break and the program goes on", interrupted and got[:2] == ["KD66", "C98"],
                repr(new_lines(log, since)))

        # A stop from outside that cannot stop the process (its process
        # group has no shell to come back to) gives the terminal back at
        # once, and the window takes it again.
        since = len(log_lines(log))
        os.kill(pid, signal.SIGTSTP)
        back = wait_for(lambda: t.modes("main") == "1 0 1 1 0" and "size 99x35" in t.screen("main"))
        got = typed(t, "main", log, ["c"], ["KD67", "C99"])
        c.check("after a stop that cannot stop, the window takes the terminal back",
                back and got[:2] == ["KD67", "C99"], t.modes("main") + "\n" + t.screen("main"))

        t.keys("main", "C-q")
        ended = wait_for(lambda: read(rc).strip() == "0" and read(after))
        c.check("the program ends", ended, read(rc))
        c.check("the terminal is restored after the end", t.modes("main") == RESTORED and terminal_restored(after),
                t.modes("main") + "\n" + read(after))

        plain_log = os.path.join(tmp, "plain.log")
        t.start("plain", "%s --log %s\nsleep 60\n" % (probe, plain_log), env=["KEZ_HOST=tty", "COLORTERM="])
        shown = wait_for(lambda: "READY" in read(plain_log) and "size" in t.screen("plain"))
        coloured = t.run("capture-pane", "-e", "-p", "-t", "plain")
        c.check("the nearest of 256 colours without COLORTERM", shown and "48;5;250" in coloured, coloured[:300])
        t.keys("plain", "C-q")

        # Stopped from a shell with job control and brought back with "fg":
        # the terminal is the shell's while stopped, the window's again after.
        job_log = os.path.join(tmp, "job.log")
        job_rc = os.path.join(tmp, "job.rc")
        t.start("job", "PS1='$ ' exec bash --norc --noprofile -i\n", env=["KEZ_HOST=tty"])
        wait_for(lambda: "$" in t.screen("job"))
        t.keys("job", "%s --log %s" % (probe, job_log), "Enter")
        started = wait_for(lambda: "READY" in read(job_log) and t.modes("job") == "1 0 1 1 0")
        job_pid = int(read(job_log).split("READY ")[1].split()[0]) if started else 0
        if job_pid:
            # As Ctrl-Z in the shell would: the job (the probe alone) stops.
            os.killpg(os.getpgid(job_pid), signal.SIGTSTP)
        stopped = wait_for(lambda: t.modes("job") == RESTORED and "Stopped" in t.screen("job"))
        c.check("a stop gives the terminal to the shell", stopped, t.modes("job") + "\n" + t.screen("job"))
        t.keys("job", "fg", "Enter")
        back = wait_for(lambda: t.modes("job") == "1 0 1 1 0" and "size" in t.screen("job"))
        got = typed(t, "job", job_log, ["d"], ["KD68", "C100"])
        c.check("after fg the window takes the terminal back", back and got[:2] == ["KD68", "C100"],
                t.modes("job") + "\n" + t.screen("job"))
        t.keys("job", "C-q")
        # The shell reads the line once the program has ended.
        wait_for(lambda: t.modes("job") == RESTORED)
        t.keys("job", "echo $? > %s" % job_rc, "Enter")
        c.check("the program ends after fg", wait_for(lambda: read(job_rc).strip() == "0"), read(job_rc))

        if kez:
            # The editor: Escape and ":q" Enter in one write are Escape, then
            # the command that quits (exit 0), and the terminal is restored.
            text = os.path.join(tmp, "a.txt")
            with open(text, "w") as fh:
                fh.write("hello\n")
            ed_rc = os.path.join(tmp, "editor.rc")
            ed_after = os.path.join(tmp, "editor.stty")
            t.start("editor", "cd %s\n%s a.txt\necho $? > %s\nstty -a > %s\nsleep 60\n"
                    % (tmp, kez, ed_rc, ed_after), env=["KEZ_HOST=tty", "HOME=" + tmp])
            # The editor's cursor is the terminal's own, shown.
            shown = wait_for(lambda: "hello" in t.screen("editor") and t.modes("editor") == "1 1 1 1 0")
            # A split shows the text in both windows: the scrollbars that
            # move beside the windows leave the text drawn.
            t.keys("editor", ":sp\r", literal=True)
            split = wait_for(lambda: t.screen("editor").count("hello") == 2)
            c.check("after :sp both windows show the text", split, t.screen("editor"))
            t.keys("editor", ":q\r", literal=True)
            # The typed line stays on its row, as when typed key by key.
            closed = wait_for(lambda: t.screen("editor").count("hello") == 1 and ":q" in t.screen("editor"))
            c.check("after closing one window the other shows the text", closed, t.screen("editor"))
            t.keys("editor", "\x1b:q\r", literal=True)
            quit_ok = wait_for(lambda: read(ed_rc).strip() and read(ed_after))
            c.check("the editor quits after Escape and :q in one write", shown and read(ed_rc).strip() == "0",
                    "exit %r\n%s" % (read(ed_rc), t.screen("editor")))
            c.check("the terminal is restored after the editor quits",
                    quit_ok and t.modes("editor") == RESTORED and terminal_restored(ed_after),
                    t.modes("editor") + "\n" + read(ed_after))

        for sig, code in (("TERM", "1"), ("HUP", "1"), ("QUIT", "1"), ("USR1", "1"), ("ALRM", "1"),
                          ("SEGV", "139")):
            name = "sig" + sig.lower()
            slog = os.path.join(tmp, name + ".log")
            srest = os.path.join(tmp, name + ".stty")
            src = os.path.join(tmp, name + ".rc")
            # The probe runs in the foreground, as a program started from a
            # shell does; a background job signals it once it is ready.
            t.start(name, "(while ! grep -q READY %s 2>/dev/null; do sleep 0.05; done\n"
                    " kill -%s $(sed -n 's/^READY //p' %s)) &\n"
                    "%s --log %s\necho $? > %s\nstty -a > %s\nsleep 60\n"
                    % (slog, sig, slog, probe, slog, src, srest), env=["KEZ_HOST=tty"])
            done = wait_for(lambda: read(src).strip() and read(srest))
            # Under the address sanitizer a fault ends with its report and 1.
            c.check("SIG%s ends the program (exit %s)" % (sig, code),
                    done and (read(src).strip() == code or (sig == "SEGV" and read(src).strip() == "1")),
                    "exit " + read(src) + "\n" + read(slog))
            if code == "1":
                c.check("SIG%s is the end of the session" % sig, "ENDSESSION" in read(slog), read(slog))
            c.check("the terminal is restored after SIG%s" % sig,
                    t.modes(name) == RESTORED and terminal_restored(srest), t.modes(name) + "\n" + read(srest))
    finally:
        t.kill()
        shutil.rmtree(tmp, ignore_errors=True)
    return c.result()


if __name__ == "__main__":
    sys.exit(main())
