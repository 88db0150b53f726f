#!/usr/bin/env python3
"""The function prefixes of src/ and where their functions are defined.

Reads the definitions of the functions the files of src/ share (those not
`static`) and groups them by prefix, the part of the name before its first
"_". For each prefix it prints the number of functions, the folders and the
files that define them, so the table of prefixes in docs/ARCHITECTURE.md can
be checked against the tree; a prefix defined in more than one folder is
marked "SPANS".

  list_prefixes.py [ROOT]          the table, one prefix a line
  list_prefixes.py --names [ROOT]  the same with the function names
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


def main(argv):
    names = '--names' in argv
    args = [a for a in argv if not a.startswith('--')]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
    by_prefix = collections.defaultdict(list)
    for func, path in definitions(root):
        by_prefix[prefix_of(func)].append((func, path))
    for prefix in sorted(by_prefix):
        entries = by_prefix[prefix]
        folders = sorted({os.path.dirname(p) for _, p in entries})
        files = sorted({os.path.basename(p) for _, p in entries})
        mark = '  SPANS' if len(folders) > 1 else ''
        print('%-12s %4d  %s  (%s)%s' % (prefix, len(entries), ' '.join(folders), ' '.join(files), mark))
        if names:
            print('             ' + ' '.join(sorted({f for f, _ in entries})))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
