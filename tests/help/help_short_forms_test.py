#!/usr/bin/env python3
"""":help" of the shortest form of every Ex command lands on that command's
entry, and so do twenty short forms users type (commands and options) and
the doubled operators of Normal mode.

  help_short_forms_test.py KEZ SOURCE_DIR

The forms come from the Ex command table the way the dispatcher finds a
command by a typed name (scripts/make_help.py computes them for the tags).
One editor in Ex batch mode opens each subject and prints the line the help
window's cursor landed on, which must hold the entry's tag.
"""
import os
import subprocess
import sys

# Short forms users type, and the tag each must land on.
TWENTY = [
    (":s", ":substitute"), (":w", ":write"), (":e", ":edit"), (":q", ":quit"), (":n", ":next"),
    (":m", ":move"), (":p", ":print"), (":g", ":global"), (":v", ":vglobal"), (":d", ":delete"),
    (":j", ":join"), (":r", ":read"), (":t", ":t"), (":u", ":undo"), (":y", ":yank"),
    (":b", ":buffer"), ("'sw'", "'shiftwidth'"), ("'ts'", "'tabstop'"), ("'ai'", "'autoindent'"),
    ("'ic'", "'ignorecase'"),
]
# Normal commands as users type them: an operator on whole lines.
NORMAL_FORMS = [("dd", "dd"), ("yy", "yy"), ("cc", "cc"), ("cw", "cw"), (">>", ">>"), ("<<", "<<"),
                ("gUU", "gUU")]


def main():
    kez, source = sys.argv[1], sys.argv[2]
    sys.path.insert(0, os.path.join(source, "scripts"))
    os.chdir(source)
    import make_help
    table = make_help.ex_table()
    names = [name for name, _, _ in table]
    cases = []
    for name, _, handler in table:
        short = make_help.ex_short_tag(name, names)
        if handler == "nullptr" or not short:
            continue
        cases.append((":" + short, ":" + name))
    cases += TWENTY + NORMAL_FORMS
    script = "".join("help %s\n.p\n" % subject for subject, _ in cases) + "qa!\n"
    env = {k: v for k, v in os.environ.items() if not k.startswith("KEZ") and k not in ("DISPLAY", "EXINIT")}
    env.update(KEZ_HOST="headless", KEZRUNTIME=os.path.join(source, "runtime"), LANG="C", HOME="/nonexistent")
    done = subprocess.run([kez, "-es", "-u", "NONE"], input=script, capture_output=True, text=True, env=env,
                          timeout=120)
    landed = done.stdout.split("\n")
    failures = 0
    for i, (subject, tag) in enumerate(cases):
        line = landed[i] if i < len(landed) else "<nothing>"
        if "*%s*" % tag not in line.split():
            print("FAIL :help %s landed on %r, not on *%s*" % (subject, line.strip(), tag))
            failures += 1
    print("%d passed, %d failed" % (len(cases) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
