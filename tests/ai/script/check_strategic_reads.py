#!/usr/bin/env python3
"""Lists every strategic number that a standard script sets and nothing reads: no planner, fact or rule
of ai/ names it (by its name, or reads it by its id through Sn or the mind's numbers), and no rule of the
standard scripts asks for it (the fact strategic-number). A number set without a reader steers nothing,
and misleads whoever tunes it.

usage: check_strategic_reads.py <project folder>

Exit status 0 when every number set is read, 1 with one line per number that is not.
"""
import os
import re
import sys


def without_comments(text):
    """C++ text without its // and /* */ comments (a string holding // is not met in ai/)."""
    text = re.sub(r'/\*.*?\*/', ' ', text, flags=re.S)
    return re.sub(r'//[^\n]*', '', text)


def script_text(text):
    return re.sub(r';[^\n]*', '', text)


def main():
    if len(sys.argv) != 2:
        print(__doc__.strip().splitlines()[-3])
        return 2
    root = sys.argv[1]
    table_path = os.path.join(root, 'ai', 'script', 'Strategic.h')
    names = re.findall(r'\{"(sn-[a-z0-9-]+)",\s*-?\d+\}', open(table_path).read())
    if len(names) != 130:
        print('[StrategicReads] the table of %s has %d rows, not 130' % (table_path, len(names)))
        return 1

    read = set()
    for folder, _, files in os.walk(os.path.join(root, 'ai')):
        for f in files:
            path = os.path.join(folder, f)
            if not f.endswith(('.cpp', '.h')) or os.path.samefile(path, table_path):
                continue
            code = without_comments(open(path).read())
            read.update(re.findall(r'"(sn-[a-z0-9-]+)"', code))
            # Sn (mind, id) or a file's own name for it (MilitarySn, ...), or the numbers indexed by id
            # (mind.strategic, or a local "sn" for them) and not stored to.
            for n in re.findall(r'\b(?:[A-Z][A-Za-z]*)?Sn\([^,()]+,\s*(\d+)\)|\b(?:strategic|sn)\[(\d+)\](?!\s*=[^=])', code):
                i = int(n[0] or n[1])
                if i < len(names):
                    read.add(names[i])

    scripts = os.path.join(root, 'assets', 'ai_scripts')
    set_by = {}
    for f in sorted(os.listdir(scripts)):
        if not f.endswith('.per'):
            continue
        text = script_text(open(os.path.join(scripts, f)).read())
        read.update(re.findall(r'\(strategic-number\s+(sn-[a-z0-9-]+)', text))
        for line_no, line in enumerate(text.splitlines(), 1):
            for n in re.findall(r'\(set-strategic-number\s+(sn-[a-z0-9-]+)', line):
                set_by.setdefault(n, []).append('%s:%d' % (f, line_no))
    if not set_by:
        print('[StrategicReads] no set-strategic-number found under %s' % scripts)
        return 1

    unread = sorted(n for n in set_by if n not in read)
    for n in unread:
        print('[StrategicReads] %s is set and never read: %s' % (n, ', '.join(set_by[n])))
    if unread:
        return 1
    print('[StrategicReads] the %d strategic numbers the standard scripts set are all read' % len(set_by))
    return 0


if __name__ == '__main__':
    sys.exit(main())
