#!/usr/bin/env python3
"""Every command-line option the startup recognises has its entry in kez.1.

  manual_options_test.py ARGS_CPP KEZ_1

The options are read from the parser itself: the letters of the switch in
option_letter and the long forms compared in long_option, so an option
added there without a manual entry fails here. The words that are not
letters ("-", "--", "+") are checked as well.
"""
import re
import sys


def function_body(source, name):
    start = re.search(r"^\w[^\n]*\b" + name + r"\([^)]*\) \{$", source, re.M)
    if not start:
        sys.exit("no function %s in the parser" % name)
    end = source.find("\n}\n", start.end())
    return source[start.end():end]


def main():
    source = open(sys.argv[1], encoding="utf-8").read()
    page = open(sys.argv[2], encoding="utf-8").read()
    letters = re.findall(r"case '(.)':", function_body(source, "option_letter"))
    longs = re.findall(r'strcmp\(rest, "([^"]+)"\)', function_body(source, "long_option"))
    if len(letters) < 20 or not longs:
        sys.exit("the parser's options were not found: %s %s" % (letters, longs))
    options = ["-" + c for c in letters] + ["--" + w for w in longs] + ["-", "--", "+"]
    # An entry is a tagged paragraph whose first line names the option in bold.
    entries = re.findall(r"^\.TP\n\.B[IR]? (\S+)", page, re.M)
    named = {e.replace("\\-", "-") for e in entries}
    missing = [o for o in options if o not in named]
    if missing:
        print("options of the command line without an entry in kez.1: " + " ".join(missing))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
