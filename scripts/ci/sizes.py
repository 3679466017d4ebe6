#!/usr/bin/env python3
"""The sizes of the game's sources: no function over 150 lines and no file over 1 000, but for a
function whose first line carries a comment "kept whole: <why>". The trees that scripts/ci/layers.rules
skips (the tests, the benchmarks, the fuzzers, the vendored libraries, the builds) are not measured.

usage: sizes.py [--root DIR] [--list]
       sizes.py --self-test     the check on a small tree of its own with faults planted
  --list  prints every function over the limit, the kept ones too, longest first, and exits 0.
Exits 0 when every size holds, 1 when one does not.

A function is a brace-delimited body whose head (the text since the last ';', '{' or '}' of its scope)
holds a ')' and is no namespace, type or initialiser; its lines run from the head's first line to the
closing brace. Comments, strings and preprocessor lines are blanked first, so braces in them count for
nothing. Bodies inside a function (lambdas, local types) count towards it.
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile

FUNCTION_LIMIT = 150
FILE_LIMIT = 1000
SOURCES = ('.h', '.hpp', '.cpp', '.cc')
MARKER = re.compile(r'//.*\bkept whole:\s*\S')
TYPE_HEAD = re.compile(r'\b(namespace|class|struct|union|enum|extern)\b')


def skipped(root):
    """The trees layers.rules skips, and hidden folders."""
    rules = os.path.join(root, 'scripts', 'ci', 'layers.rules')
    skip = set()
    if os.path.isfile(rules):
        for line in open(rules, encoding='utf-8'):
            words = line.split()
            if words and words[0] == 'skip':
                skip.update(words[1:])
    return skip


def blank(text):
    """The text with comments, string and character literals and preprocessor lines turned to spaces,
    newlines kept, so that offsets and line numbers stay those of the file."""
    out = list(text)
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in ' \t':
            i += 1
            continue
        if line_start and c == '#':
            # A preprocessor line, with its continuations.
            while i < n and text[i] != '\n':
                if text[i] == '\\' and i + 1 < n and text[i + 1] == '\n':
                    out[i] = ' '
                    i += 2
                    continue
                out[i] = ' '
                i += 1
            continue
        line_start = c == '\n'
        if c == '/' and text.startswith('//', i):
            while i < n and text[i] != '\n':
                out[i] = ' '
                i += 1
        elif c == '/' and text.startswith('/*', i):
            end = text.find('*/', i + 2)
            end = n if end < 0 else end + 2
            for k in range(i, end):
                if text[k] != '\n':
                    out[k] = ' '
            i = end
        elif c == 'R' and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == '_')):
            open_paren = text.find('(', i + 2)
            delim = text[i + 2:open_paren]
            end = text.find(')' + delim + '"', open_paren)
            end = n if end < 0 else end + len(delim) + 2
            for k in range(i, end):
                if text[k] != '\n':
                    out[k] = ' '
            i = end
        elif c in '"\'':
            # A digit separator (1'000) is no literal.
            if c == "'" and i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum():
                i += 1
                continue
            k = i + 1
            while k < n and text[k] != c and text[k] != '\n':
                k += 2 if text[k] == '\\' else 1
            for j in range(i, min(k + 1, n)):
                if text[j] != '\n':
                    out[j] = ' '
            i = k + 1
        else:
            i += 1
    return ''.join(out)


QUALIFIERS = re.compile(r'^(\s|const\b|noexcept\b|override\b|final\b|mutable\b|volatile\b|&)*(->[^;{}]*)?$')
CTOR_INIT = re.compile(r'\)\s*(noexcept\s*)?:(?!:)')


def kind_of(head):
    """What a brace at namespace or type level opens, from the text before it."""
    stripped = head.strip()
    named = re.sub(r'\boperator\s*(\(\)|[^\w\s(]+)', 'operator', stripped)
    before = named.split('(', 1)[0]
    if ')' not in named:
        return 'scope' if TYPE_HEAD.search(before) else 'block'
    if '=' in before or '[' in before.split('<')[0] and ']' in before:
        return 'block'  # an initialiser, or a lambda kept in a variable
    if CTOR_INIT.search(named):
        return 'init' if re.search(r'[\w>]$', named) else 'function'
    return 'function' if QUALIFIERS.match(named.rsplit(')', 1)[1]) else 'block'


def functions(text):
    """(first line, last line, brace line) of every function body not inside another, 1-based."""
    code = blank(text)
    found = []
    stack = []  # per open brace: its kind ('scope', 'function', 'block', 'init'), its head's first line, its line
    head_start = 0
    line = 1
    for i, c in enumerate(code):
        if c == '\n':
            line += 1
        elif c == '{':
            head = code[head_start:i]
            kind = 'block' if any(k == 'function' for k, _, _ in stack) else kind_of(head)
            lead = len(head) - len(head.lstrip())
            first = line - head[lead:].count('\n') if head.strip() else line
            stack.append((kind, first, line))
            if kind != 'init':
                head_start = i + 1
        elif c == '}':
            if stack:
                kind, first, brace = stack.pop()
                if kind == 'function' and not any(k == 'function' for k, _, _ in stack):
                    found.append((first, line, brace))
                if kind == 'init':
                    continue
            head_start = i + 1
        elif c == ';':
            head_start = i + 1
    return found


def measure(root):
    """(offenders, kept): lines of text; offenders fail the check."""
    skip = skipped(root)
    offenders, kept = [], []
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and
                         (os.path.join(rel, d) if rel != '.' else d).split(os.sep)[0] not in skip)
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            where = os.path.relpath(path, root)
            text = open(path, encoding='utf-8', errors='replace').read()
            lines = text.split('\n')
            count = len(lines) - (1 if text.endswith('\n') else 0)
            if count > FILE_LIMIT:
                offenders.append((count, f'{where}: {count} lines, over {FILE_LIMIT}'))
            for first, last, brace in functions(text):
                length = last - first + 1
                if length <= FUNCTION_LIMIT:
                    continue
                signature = ' '.join(l.strip() for l in lines[first - 1:brace]).split('{')[0].strip()
                words = re.findall(r'[\w:~]+(?=\s*\()', signature)
                name_of = words[0] if words else signature[:40]
                entry = f'{where}:{first}: {name_of} is {length} lines, over {FUNCTION_LIMIT}'
                if any(MARKER.search(l) for l in lines[first - 1:brace]):
                    kept.append((length, entry + ' (kept whole)'))
                else:
                    offenders.append((length, entry))
    return offenders, kept


# The self-test: a small tree, and each planted fault must be found (and nothing else).
TREE = {
    'core/Short.cpp': 'int Short() {\n' + '    int a = 0;\n' * 10 + '    return a;\n}\n',
    'tests/Long.cpp': 'void LongTest() {\n' + '    ;\n' * 200 + '}\n',
}
CASES = [
    # (name, files added, exit status, lines the output must hold, must not hold)
    ('clean', {}, 0, ['every function within'], ['over']),
    ('long function', {'sim/Long.cpp': 'namespace A {\nvoid Long(int x,\n          int y) {\n' + '    x += y;\n' * 149
                                        + '}\n}\n'},
     1, ['sim/Long.cpp:2: Long is 152 lines, over 150'], ['tests/Long.cpp']),
    ('at the limit', {'sim/Edge.cpp': 'void Edge() {\n' + '    ;\n' * 148 + '}\n'}, 0, ['every function within'], []),
    ('kept whole', {'sim/Kept.cpp': 'void Kept() {  // kept whole: one table of cases\n' + '    ;\n' * 200 + '}\n'},
     0, ['every function within'], ['Kept is']),
    ('a marker without a reason', {'sim/Bare.cpp': 'void Bare() {  // kept whole:\n' + '    ;\n' * 200 + '}\n'},
     1, ['sim/Bare.cpp:1: Bare is 202 lines'], []),
    ('braces in strings and comments', {'ui/Text.cpp': 'const char* T() {\n    return "}}}";  // }\n    /* { */\n}\n'
                                        + 'void After() {\n' + '    ;\n' * 160 + '}\n'},
     1, ['ui/Text.cpp:5: After is 162 lines'], ['T is']),
    ('a member of a type', {'ui/Type.h': 'struct S {\n    int Get() const {\n' + '        ;\n' * 151 + '    }\n};\n'},
     1, ['ui/Type.h:2: Get is 153 lines'], ['S is']),
    ('a table is no function', {'core/Table.cpp': 'const int kTable[] = {\n' + '    1,\n' * 300 + '};\n'},
     0, ['every function within'], []),
    ('long file', {'save/Big.cpp': '// one line\n' * 1001}, 1, ['save/Big.cpp: 1001 lines, over 1000'], []),
]


def self_test(script):
    base = tempfile.mkdtemp(prefix='sizes-', dir=os.environ.get('TMPDIR'))
    failed = 0
    try:
        for name, added, status, held, not_held in CASES:
            work = os.path.join(base, name.replace(' ', '-'))
            os.makedirs(os.path.join(work, 'scripts', 'ci'))
            with open(os.path.join(work, 'scripts', 'ci', 'layers.rules'), 'w') as f:
                f.write('skip tests build\n')
            for path, text in {**TREE, **added}.items():
                os.makedirs(os.path.dirname(os.path.join(work, path)), exist_ok=True)
                with open(os.path.join(work, path), 'w') as f:
                    f.write(text)
            run = subprocess.run([sys.executable, script, '--root', work], capture_output=True, text=True)
            out = run.stdout + run.stderr
            wrong = [f'exit {run.returncode}, not {status}'] if run.returncode != status else []
            wrong += [f'no line with: {h}' for h in held if h not in out]
            wrong += [f'a line with: {h}' for h in not_held if h in out]
            for w in wrong:
                print(f'[Sizes] {name}: {w}')
            if wrong:
                print(out)
            failed += bool(wrong)
    finally:
        shutil.rmtree(base)
    print(f'[Sizes] self-test: {len(CASES)} cases, {failed} wrong')
    return 1 if failed else 0


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument('--list', action='store_true')
    parser.add_argument('--self-test', action='store_true')
    args = parser.parse_args()
    if args.self_test:
        return self_test(os.path.abspath(__file__))
    offenders, kept = measure(args.root)
    if args.list:
        for _, line in sorted(offenders + kept, key=lambda e: -e[0]):
            print(line)
        return 0
    for _, line in offenders:
        print(f'[Sizes] {line}')
    if offenders:
        print(f'[Sizes] {len(offenders)} over the limits; a function kept whole says why on its first line '
              '("// kept whole: <why>")')
        return 1
    print(f'[Sizes] every function within {FUNCTION_LIMIT} lines and every file within {FILE_LIMIT} '
          f'({len(kept)} functions kept whole)')
    return 0


if __name__ == '__main__':
    sys.exit(main())
