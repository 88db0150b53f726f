#!/usr/bin/env python3
"""The help generator and its check catch what they are there to catch.

  help_check_test.py SOURCE_DIR

Each case copies the generator, its words, the help pages and the editor's
sources into a scratch tree, makes one change there, runs
scripts/make_help.py (to write the pages) and --check, and compares what they
say with what the case expects.
"""
import os
import shutil
import subprocess
import sys
import tempfile


def copy_tree(source, dest):
    for part in ("scripts", "runtime", "src"):
        shutil.copytree(os.path.join(source, part), os.path.join(dest, part))


def edit(root, path, old, new):
    full = os.path.join(root, path)
    with open(full, encoding="latin-1") as f:
        text = f.read()
    if old not in text:
        sys.exit("fixture text not found in %s: %r" % (path, old))
    with open(full, "w", encoding="latin-1") as f:
        f.write(text.replace(old, new, 1))


def run(root, *args):
    done = subprocess.run([sys.executable, os.path.join(root, "scripts", "make_help.py")] + list(args),
                          capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


NEW_OPTION = '    {"edcompatible",'
ZEBRA_ROW = '    {"zebra", "zb", OPT_BOOL, nullptr, {NUM(0), NUM(0)}},\n'
ZEBRA_WORDS = ("scripts/help_words/options.txt", "'aleph'\n", "'zebra'\twhen-present\n\tA striped option.\n'aleph'\n")

# (name, changes, does generating succeed, a text the check must print or
# None when the check must pass)
CASES = [
    ("an option without words stops the generator",
     [("src/options/option_table.cpp", NEW_OPTION, ZEBRA_ROW + NEW_OPTION)],
     False, "no words for 'zebra'"),
    ("an Ex command without words stops the generator",
     [("src/excmds/ex_cmd_table.cpp", '{"ascii",', '{"zzcmd", EXF_BAR, ex_ascii},\n    {"ascii",')],
     False, "no words for :zzcmd"),
    ("a \"g\" command without words stops the generator",
     [("src/modes/normal_commands.cpp", "    case 'D': case 'd':", "    case 'Y': case 'D': case 'd':")],
     False, "no words for gY"),
    ("a waiting \"g\" command is used once its handler has it",
     [("scripts/help_words/normal.txt", "[quotex]\n", "gZ\twhen-present\n\tA test command.\n[quotex]\n"),
      ("src/modes/normal_commands.cpp", "    case 'D': case 'd':", "    case 'Z': case 'D': case 'd':")],
     True, None),
    ("words that no table has",
     [("scripts/help_words/excmds.txt", "@@\n", "@@\n:nosuchcommand\n\tDoes nothing.\n")],
     False, "words for :nosuchcommand, which no table has"),
    ("a waiting entry is harmless before its option exists", [ZEBRA_WORDS], True, None),
    ("a waiting entry is used once its option exists",
     [ZEBRA_WORDS, ("src/options/option_table.cpp", NEW_OPTION, ZEBRA_ROW + NEW_OPTION)],
     True, None),
    ("a link to no tag",
     [("runtime/doc/buffers.txt", "|:buffers|", "|:nosuchtag|")], True, "link |:nosuchtag| names no tag"),
    ("an option name that is no option",
     [("runtime/doc/buffers.txt", "'hidden'", "'hiddenness'")], True, "option 'hiddenness' names no tag"),
    ("placeholder words",
     [("scripts/help_words/options.txt", "'aleph'\n", "'aleph'\n\tAn option.\n\tTODO\n")],
     True, "placeholder text"),
    ("a message of the editor sends the user to a subject without a tag",
     [("src/display/intro.cpp", ":help charity<Enter>", ":help nonesuch<Enter>")],
     True, "sends the user to \":help nonesuch\""),
    ("a page names a subject without a tag",
     [("runtime/doc/recover.txt", "|:preserve| writes", "\":help nowhere\" and |:preserve| write")],
     True, "\":help nowhere\" finds no tag"),
]

# What a generated page must then hold.
PAGE_HOLDS = {
    "a waiting entry is used once its option exists": ("options.txt", "*'zebra'* *'zb'*"),
    "a waiting \"g\" command is used once its handler has it": ("normal.txt", "*gZ*"),
}


def main():
    source = sys.argv[1]
    failures = 0
    for name, changes, generates, expected in CASES:
        with tempfile.TemporaryDirectory() as root:
            copy_tree(source, root)
            for path, old, new in changes:
                edit(root, path, old, new)
            code, said = run(root)
            if (code == 0) != generates:
                print("FAIL %s: generating gave %d\n%s" % (name, code, said))
                failures += 1
                continue
            code, said = run(root, "--check")
            ok = code == 0 if expected is None else code != 0 and expected in said
            if ok and name in PAGE_HOLDS:
                page, text = PAGE_HOLDS[name]
                with open(os.path.join(root, "runtime", "doc", page), encoding="latin-1") as f:
                    ok = text in f.read()
            if not ok:
                print("FAIL %s: the check gave %d\n%s" % (name, code, said))
                failures += 1
    print("%d passed, %d failed" % (len(CASES) - failures, failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
