#!/usr/bin/env python3
"""Holds the script vocabulary the program is built with against the tables as they are written in the
design text: things, facts and actions, strategic numbers and the small word tables, every row and every
column. The text is read afresh on each run, so that a constant typed wrong on either side shows.

usage: check_vocabulary.py <dump program> <folder the project lies in>

Exit status 0 when every row agrees, 1 with one line per difference, 77 (skipped) when the design text
is absent, as on a clone without it beside the project.
"""
import os
import re
import subprocess
import sys

SKIPPED = 77
PARAM_SLOTS = 4
UNIT_SLOTS = 5


class Unreadable(Exception):
    pass


def section(text, title):
    """The body of the chapter whose heading ends in ': <title>'."""
    m = re.search(r'^# [^\n:]*: ' + re.escape(title) + r'[ \t]*\n', text, re.M)
    if not m:
        raise Unreadable('no chapter "%s"' % title)
    end = re.search(r'^# ', text[m.end():], re.M)
    return text[m.end():m.end() + end.start()] if end else text[m.end():]


def paragraph(body, start):
    """The line of `body` that begins with `start`, without its final full stop."""
    for line in body.splitlines():
        if line.startswith(start):
            return line.rstrip().rstrip('.')
    raise Unreadable('no paragraph beginning "%s"' % start)


def after(text, marker):
    i = text.find(marker)
    if i < 0:
        raise Unreadable('no "%s" in "%s..."' % (marker, text[:60]))
    return text[i + len(marker):]


def table_rows(body, header):
    """The cells of each row of the table whose header line is `header`."""
    lines = body.splitlines()
    for i, line in enumerate(lines):
        if line.strip() == header:
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith('|'):
                    break
                rows.append([c.strip() for c in row.strip().strip('|').split('|')])
            return rows
    raise Unreadable('no table with the header %s' % header)


def row_numbers(text):
    """'133 to 140 and 186' or '40 and 45' or '41': the rows named."""
    rows = []
    for part in re.split(r',? and |, ', text.strip()):
        m = re.fullmatch(r'(\d+)(?: to (\d+))?', part.strip())
        if not m:
            raise Unreadable('cannot read the rows "%s"' % text)
        lo = int(m.group(1))
        hi = int(m.group(2)) if m.group(2) else lo
        rows.extend(range(lo, hi + 1))
    return rows


def code(word):
    return word[1:-1] if word.startswith('`') else word


# ---- Things ---------------------------------------------------------------------------------------

def things(text):
    body = section(text, 'Script things')
    expected = {}
    kind_rows = {}
    for cells in table_rows(body, '| code | kind | rows | what the word names |'):
        number, kind, rows = int(cells[0]), code(cells[1]), cells[2]
        if not kind.startswith('ThingKind::'):
            raise Unreadable('cannot read the kind "%s"' % cells[1])
        expected[('thingkind', number)] = [kind[len('ThingKind::'):]]
        lo, _, hi = rows.partition('-')
        kind_rows[number] = range(int(lo), int(hi or lo) + 1)

    things = {}  # row: its columns, and the word its display name is made of (a whole line's: its base unit's)

    def add(row, name, kind, line=(), stage=0, whole=False, tech=-1, base=None):
        if row in things:
            raise Unreadable('row %d written twice' % row)
        things[row] = dict(name=name, kind=kind, units=list(line), stage=stage, whole=whole, tech=tech,
                           base=base or name)

    single = re.compile(r'(\d+) `([^`]+)` (-?\d+)(?: \([^)]*\))?')

    buildings = after(paragraph(body, 'Buildings (kind 1'), '): ')
    for item in buildings.split('; '):
        line = re.fullmatch(r'the \w+ line with units ([\d, ]+): (.*)', item)
        if line:
            units = [int(u) for u in line.group(1).split(', ')]
            members = re.findall(r'(\d+) `([^`]+)` \((?:stage (\d+)|(whole line))\)', line.group(2))
            if not members:
                raise Unreadable('cannot read the line "%s"' % item)
            base = members[0][1]
            for row, name, stage, whole in members:
                add(int(row), name, 1, units, int(stage or 0), bool(whole), base=base if whole else None)
            continue
        m = single.fullmatch(item)
        if not m:
            raise Unreadable('cannot read the building "%s"' % item)
        add(int(m.group(1)), m.group(2), 1, [int(m.group(3))])

    units = after(paragraph(body, 'Units (kind 0)'), 'in the order written: ')
    for item in units.split('; '):
        entries = re.findall(r'(\d+) `([^`]+)`(?: (-?\d+))?', item)
        if not entries or ', '.join(' '.join(filter(None, (r, '`%s`' % n, u))) for r, n, u in entries) != item:
            raise Unreadable('cannot read the units "%s"' % item)
        line = [int(u) for _, _, u in entries if u]
        if len(entries) == 1:
            if not line:
                raise Unreadable('a unit without its id: "%s"' % item)
            add(int(entries[0][0]), entries[0][1], 0, line)
            continue
        *stages, last = entries
        if last[2] or any(not u for _, _, u in stages):
            raise Unreadable('a line must end in its whole-line word: "%s"' % item)
        for stage, (row, name, _) in enumerate(stages):
            add(int(row), name, 0, line, stage)
        add(int(last[0]), last[1], 0, line, 0, True, base=stages[0][1])

    unique = after(paragraph(body, 'Unique-unit words'), '): ')
    for row, name, kind in re.findall(r'(\d+) `([^`]+)` \(kind (\d+)\)', unique):
        add(int(row), name, int(kind))

    ages = after(paragraph(body, 'Ages (kind 3'), '): ')
    for item in ages.split(', '):
        m = single.fullmatch(item)
        if not m:
            raise Unreadable('cannot read the age "%s"' % item)
        add(int(m.group(1)), m.group(2), 3, tech=int(m.group(3)))

    researches = after(paragraph(body, 'Researches (kind 2'), '): ')
    for item in researches.split('; '):
        m = single.fullmatch(item)
        if not m:
            raise Unreadable('cannot read the research "%s"' % item)
        add(int(m.group(1)), m.group(2), 2, tech=int(m.group(3)))

    if sorted(things) != list(range(len(things))):
        raise Unreadable('the thing rows are not 0 to %d without gaps' % (len(things) - 1))

    names = paragraph(body, '`display_name` follows one rule')
    exceptions = {}
    listed = after(names, 'The exceptions, by row: ').split('. These texts')[0]
    for item in listed.split('; '):
        m = re.fullmatch(r'empty for rows (.*)', item)
        if m:
            for row in row_numbers(m.group(1)):
                exceptions[row] = ''
            continue
        m = re.fullmatch(r'([\d ,andto]+) "([^"]*)"', item)
        if not m:
            raise Unreadable('cannot read the display-name exception "%s"' % item)
        for row in row_numbers(m.group(1)):
            exceptions[row] = m.group(2)

    for row, t in things.items():
        word = t['base']
        if t['kind'] == 2 and word.startswith('ri-'):
            word = word[3:]
        display = exceptions.get(row, ' '.join(p[:1].upper() + p[1:] for p in word.split('-')))
        units = t['units'] + [-1] * (UNIT_SLOTS - len(t['units']))
        expected[('thing', row)] = [t['name'], str(t['kind'])] + [str(u) for u in units] + [
            str(len(t['units'])), str(t['stage']), '1' if t['whole'] else '0', str(t['tech']), display]
        if row not in kind_rows.get(t['kind'], range(0)):
            raise Unreadable('row %d of kind %d lies outside the rows of its kind' % (row, t['kind']))
    return expected


# ---- Facts and actions ----------------------------------------------------------------------------

def signatures(text):
    body = section(text, 'Facts and actions: names and signatures')
    expected = {}
    params = {}
    for cells in table_rows(body, '| code | kind | the argument is | value kept |'):
        kind = code(cells[1])
        if not kind.startswith('Param::'):
            raise Unreadable('cannot read the argument kind "%s"' % cells[1])
        params[kind[len('Param::'):]] = int(cells[0])
        expected[('param', int(cells[0]))] = [kind[len('Param::'):]]
    for table, header in (('fact', '| id | fact | arguments |'), ('action', '| id | action | arguments |')):
        for cells in table_rows(body, header):
            kinds = [] if cells[2] == '(none)' else cells[2].split(', ')
            try:
                codes = [params[k] for k in kinds]
            except KeyError as e:
                raise Unreadable('%s %s: unknown argument kind %s' % (table, cells[1], e))
            if len(codes) > PARAM_SLOTS:
                raise Unreadable('%s %s takes more than four arguments' % (table, cells[1]))
            slots = codes + [0] * (PARAM_SLOTS - len(codes)) if codes else [params['None']] * PARAM_SLOTS
            expected[(table, int(cells[0]))] = [code(cells[1]), str(len(codes))] + [str(c) for c in slots]
    return expected


# ---- Strategic numbers ----------------------------------------------------------------------------

def strategic(text):
    body = section(text, 'Strategic numbers')
    expected = {}
    for cells in table_rows(body, '| id | strategic number | default | id | strategic number | default |'):
        for i in range(0, len(cells) - 2, 3):
            expected[('sn', int(cells[i]))] = [code(cells[i + 1]), str(int(cells[i + 2]))]
    m = re.search(r'the name "([^"]+)" is accepted as an alias of id (\d+)', body)
    if not m:
        raise Unreadable('no alias of a strategic number')
    expected[('sn-alias',)] = [m.group(1), m.group(2)]
    return expected


# ---- Word tables ----------------------------------------------------------------------------------

def words(text):
    body = section(text, 'Small word tables and lookups')
    expected = {}
    for enum in ('RelOp', 'Logic'):
        line = paragraph(body, '`AI::Lang::%s`' % enum)
        found = re.findall(r'(\d+) `%s::(\w+)`' % enum, line)
        if not found:
            raise Unreadable('no codes of %s' % enum)
        for number, name in found:
            expected[(enum.lower(), int(number))] = [name]
    for cells in table_rows(body, '| table | rows | words and values |'):
        table, count, content = code(cells[0]), int(cells[1]), cells[2]
        if content.startswith('by '):
            entries = re.findall(r'(\d+) (?:"([^"]*)"|`([^`]*)`)', after(content, ': '))
            rows = [(int(n), q or b) for n, q, b in entries]
            if [n for n, _ in rows] != list(range(len(rows))):
                raise Unreadable('%s: the numbers are not the rows in order' % table)
            for row, name in rows:
                expected[('name', table, row)] = [name]
        else:
            entries = re.findall(r'(?:"([^"]*)"|`([^`]*)`) (-?\d+)', content)
            rows = [(q or b, v) for q, b, v in entries]
            for row, (name, value) in enumerate(rows):
                expected[('word', table, row)] = [name, str(int(value))]
        if len(rows) != count:
            raise Unreadable('%s: %d rows read where %d are written' % (table, len(rows), count))
    return expected


# ---- The program's side ---------------------------------------------------------------------------

def dumped(program):
    out = subprocess.run([program], check=True, stdout=subprocess.PIPE).stdout.decode('utf-8')
    actual = {}
    for line in out.splitlines():
        cells = line.split('\t')
        if cells[0] in ('word', 'name'):
            key, values = (cells[0], cells[1], int(cells[2])), cells[3:]
        elif cells[0] == 'sn-alias':
            key, values = ('sn-alias',), cells[1:]
        else:
            key, values = (cells[0], int(cells[1])), cells[2:]
        if key in actual:
            raise Unreadable('the program printed %s twice' % (key,))
        actual[key] = values
    return actual


COLUMNS = {
    'thing': ['name', 'kind'] + ['units[%d]' % i for i in range(UNIT_SLOTS)] +
             ['unit_count', 'stage', 'whole_line', 'tech', 'display_name'],
    'fact': ['name', 'count'] + ['params[%d]' % i for i in range(PARAM_SLOTS)],
    'action': ['name', 'count'] + ['params[%d]' % i for i in range(PARAM_SLOTS)],
    'sn': ['name', 'default'],
    'sn-alias': ['name', 'id'],
    'word': ['name', 'value'],
}


def design_text(beside):
    """The text of the first Markdown file, one or two folders below `beside`, that holds the chapter of
    script things; None when there is none. Folders holding a build (other clones) are not searched."""
    heading = re.compile(r'^# [^\n:]*: Script things[ \t]*$', re.M)
    def folders(root, depth):
        try:
            names = sorted(os.listdir(root))
        except OSError:
            return
        for name in names:
            path = os.path.join(root, name)
            if name.startswith('.') or not os.path.isdir(path) or os.path.islink(path):
                continue
            if os.path.exists(os.path.join(path, 'CMakeLists.txt')):
                continue
            yield path
            if depth > 1:
                yield from folders(path, depth - 1)
    for folder in folders(beside, 2):
        for name in sorted(os.listdir(folder)):
            path = os.path.join(folder, name)
            if not name.endswith('.md') or not os.path.isfile(path):
                continue
            with open(path, encoding='utf-8', errors='replace') as f:
                text = f.read()
            if heading.search(text):
                return text
    return None


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    program, beside = argv[1], argv[2]
    text = design_text(beside)
    if text is None:
        print('[Vocabulary] skipped: no design text of the computer players lies beside this clone '
              '(in %s), so there is nothing to hold the compiled tables against' % os.path.normpath(beside))
        return SKIPPED
    try:
        expected = {}
        for read in (things, signatures, strategic, words):
            expected.update(read(text))
        actual = dumped(program)
    except Unreadable as e:
        print('[Vocabulary] %s' % e)
        return 1

    differences = []
    for key in sorted(expected.keys() | actual.keys(), key=str):
        want, have = expected.get(key), actual.get(key)
        where = ' '.join(str(k) for k in key)
        if have is None:
            differences.append('%s: written, but not in the program: %s' % (where, want))
        elif want is None:
            differences.append('%s: in the program, but not written: %s' % (where, have))
        elif len(want) != len(have):
            differences.append('%s: %d columns written, %d printed' % (where, len(want), len(have)))
        else:
            columns = COLUMNS.get(key[0], ['name'])
            for i, (w, h) in enumerate(zip(want, have)):
                if w != h:
                    differences.append('%s %s: written "%s", program "%s"' % (where, columns[i], w, h))
    for line in differences:
        print('[Vocabulary] ' + line)
    counts = {}
    for key in expected:
        counts[key[0]] = counts.get(key[0], 0) + 1
    summary = ', '.join('%d %s' % (n, k) for k, n in sorted(counts.items()))
    if differences:
        print('[Vocabulary] %d differences among %s' % (len(differences), summary))
        return 1
    print('[Vocabulary] every row agrees: %s' % summary)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
