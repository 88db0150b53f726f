#!/usr/bin/env python3
"""The function prefixes of src/ and where their functions are defined.

Reads the definitions of the functions the files of src/ share (those not
`static`) and groups them by prefix, the part of the name before its first
"_". For each prefix it prints the number of functions, the folders and the
files that define them, so the table of prefixes in docs/ARCHITECTURE.md can
be checked against the tree; a prefix defined in more than one folder is
marked "SPANS".

A few prefixes have a home folder and named functions outside it (ELSEWHERE
below): an Ex command's handler `ex_NAME` lives with the work it does and is
found in the command table; `opt_shortmess_has` sits with the option
variables in core/, `file_info_message` with the buffer's CTRL-G message,
`window_line_cells` and `window_tab_cells` with the display's cell widths.
A prefix is not marked for those.

  list_prefixes.py [ROOT]          the table, one prefix a line
  list_prefixes.py --names [ROOT]  the same with the function names
  list_prefixes.py --check [ROOT]  exit 1 when a prefix is marked "SPANS",
                                   naming the functions that make it span
"""
import collections
import os
import re
import sys

# A definition at the start of a line: a return type, the name, the
# parameters and the opening brace (the parameters may run over lines).
DEFINITION = re.compile(
    r'^(?!static\b|extern\b|return\b|typedef\b|using\b|namespace\b|struct\b|#)'
    r'[A-Za-z_][\w:<>,\*& ]*?[\s\*&]([A-Za-z_]\w*)\s*\(([^;{}()]|\([^;{}()]*\))*\)\s*(const\s*)?\{',
    re.M)
# Prefix: (home folder, the functions accepted outside it). For `ex_` the
# accepted ones are the handlers the command table names.
ELSEWHERE = {
    'ex_': ('src/excmds', None),
    'opt_': ('src/options', {'opt_shortmess_has'}),
    'file_': ('src/fileio', {'file_info_message'}),
    'window_': ('src/buffers', {'window_line_cells', 'window_tab_cells'}),
}
COMMAND_TABLE = 'src/excmds/ex_cmd_table.cpp'
KEYWORDS = {'if', 'for', 'while', 'switch', 'return', 'sizeof'}
# A file's own functions in an unnamed namespace, closed by the house's
# "}  // namespace" line.
UNNAMED = re.compile(r'^namespace \{\n.*?^\}\s*// namespace', re.M | re.S)


def definitions(root):
    """(name, path) of every function src/ defines for other files."""
    src = os.path.join(root, 'src')
    for folder, _, files in sorted(os.walk(src)):
        for name in sorted(files):
            if not name.endswith('.cpp'):
                continue
            path = os.path.join(folder, name)
            text = open(path, encoding='utf-8', errors='replace').read()
            text = UNNAMED.sub('', text)
            for m in DEFINITION.finditer(text):
                func = m.group(1)
                if func not in KEYWORDS and func != 'main':
                    yield func, os.path.relpath(path, root)


def prefix_of(func):
    return func.split('_', 1)[0] + '_' if '_' in func.strip('_') else '(none)'


def command_handlers(root):
    """The `ex_` names the Ex command table mentions."""
    text = open(os.path.join(root, COMMAND_TABLE), encoding='utf-8', errors='replace').read()
    return set(re.findall(r'\bex_\w+', text))


def strays(prefix, entries, handlers):
    """The functions that make the prefix span folders: those outside its
    home that are not accepted there, or for a prefix without a home all of
    them when they sit in more than one folder. Empty when it does not."""
    if prefix not in ELSEWHERE:
        return entries if len({os.path.dirname(p) for _, p in entries}) > 1 else []
    home, accepted = ELSEWHERE[prefix]
    if accepted is None:
        accepted = handlers
    return [(f, p) for f, p in entries if os.path.dirname(p) != home and f not in accepted]


def main(argv):
    names = '--names' in argv
    check = '--check' in argv
    args = [a for a in argv if not a.startswith('--')]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    by_prefix = collections.defaultdict(list)
    for func, path in definitions(root):
        by_prefix[prefix_of(func)].append((func, path))
    handlers = command_handlers(root)
    spanning = []
    for prefix in sorted(by_prefix):
        entries = by_prefix[prefix]
        stray = strays(prefix, entries, handlers)
        if stray:
            spanning.append(prefix)
        if check:
            for func, path in sorted(stray, key=lambda e: e[1]):
                print('%-12s %s  %s' % (prefix, path, func))
            continue
        folders = sorted({os.path.dirname(p) for _, p in entries})
        files = sorted({os.path.basename(p) for _, p in entries})
        mark = '  SPANS' if stray else ''
        print('%-12s %4d  %s  (%s)%s' % (prefix, len(entries), ' '.join(folders), ' '.join(files), mark))
        if names:
            print('             ' + ' '.join(sorted({f for f, _ in entries})))
    if check and spanning:
        print('prefixes defined in more than one folder: %s (one prefix, one place: '
              'see Prefixes in docs/ARCHITECTURE.md)' % ' '.join(spanning))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
