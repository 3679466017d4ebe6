#!/usr/bin/env python3
"""Which folders may include which: the order of layers in scripts/ci/layers.rules, held against every
quoted include of the sources, and the folder-to-folder include graph, which must have no cycle.

usage: layers.py [--root DIR] [--rules FILE] [--pairs]
  --pairs  prints how often each folder includes each other folder, and the pairs that go both ways,
           instead of checking.
Exits 0 when every include keeps to the rules, 1 when one does not, 2 when the rules cannot be read.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SOURCES = ('.h', '.cpp')
# A service header is called sideways by its layer's peers, so it must not drag their folders in.
SERVICE_BASE = ('core', 'sim')


def folder_of(path):
    return os.path.dirname(path) or '.'


class Rules:
    def __init__(self, path):
        self.rank, self.only, self.services, self.skip, self.errors = {}, {}, {}, set(), []
        layer = -1
        with open(path) as f:
            for number, line in enumerate(f, 1):
                words = line.split('#', 1)[0].split()
                where = f'{path}:{number}'
                if not words:
                    continue
                if words[0] == 'skip':
                    self.skip.update(words[1:])
                elif words[0] == 'service':
                    for header in words[1:]:
                        if self.rank.get(folder_of(header)) != layer:
                            self.errors.append(f'{where}: the service {header} is not of the layer above it')
                        self.services[header] = layer
                else:
                    layer += 1
                    cut = words.index('on') if 'on' in words else len(words)
                    folders, on = words[:cut], words[cut + 1:] if cut < len(words) else None
                    for name in folders:
                        if name in self.rank:
                            self.errors.append(f'{where}: {name} is placed twice')
                        self.rank[name] = layer
                        if on is not None:
                            self.only[name] = set(on)
                    for base in on or []:
                        if self.rank.get(folder_of(base) if base.endswith(SOURCES) else base, layer) >= layer:
                            self.errors.append(f'{where}: {base} is not on a lower line')

    def verdict(self, folder, header):
        """None when a file of folder may include header, else why not."""
        target = folder_of(header)
        if target == folder:
            return None
        if target not in self.rank:
            return f'{target} is not placed in the rules'
        if folder in self.only:
            ok = header in self.only[folder] or target in self.only[folder]
            return None if ok else f'{folder} stands on {" ".join(sorted(self.only[folder]))} alone'
        if self.rank[target] < self.rank[folder]:
            return None
        if self.rank[target] == self.rank[folder]:
            return None if header in self.services else f'{target} is beside {folder} and {header} is no service'
        return f'{target} is above {folder}'


def includes(root, skip):
    """Every quoted include of the sources outside the skipped trees: (file, line, header), in order."""
    for top, dirs, files in os.walk(root):
        rel = os.path.relpath(top, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith('.') and os.path.normpath(os.path.join(rel, d)) not in skip)
        for name in sorted(files):
            if not name.endswith(SOURCES):
                continue
            path = os.path.normpath(os.path.join(rel, name))
            with open(os.path.join(root, path), errors='replace') as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if m:
                        yield path, number, m.group(1)


def cycles(edges):
    """One shortest cycle through the first folder of every strongly connected set of two or more."""
    index, low, stack, on_stack, sets = {}, {}, [], set(), []

    def visit(v):  # Tarjan's search; the graph has a few hundred folders at most
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.add(w)
                if w == v:
                    break
            if len(members) > 1:
                sets.append(members)

    for v in sorted(edges):
        if v not in index:
            visit(v)
    found = []
    for members in sorted(sets, key=min):
        start = min(members)
        back, frontier = {start: None}, [start]
        while frontier and start not in [w for v in frontier for w in edges[v]]:
            nxt = []
            for v in frontier:
                for w in sorted(edges[v] & members):
                    if w not in back:
                        back[w] = v
                        nxt.append(w)
            frontier = nxt
        last = next(v for v in frontier if start in edges[v])
        path = [last]
        while back[path[-1]] is not None:
            path.append(back[path[-1]])
        found.append((sorted(members), [start] + path[::-1][1:] + [start]))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(here)))
    parser.add_argument('--rules', default=os.path.join(here, 'layers.rules'))
    parser.add_argument('--pairs', action='store_true')
    args = parser.parse_args()
    rules = Rules(args.rules)
    for error in rules.errors:
        print(f'[Layers] {error}')
    if rules.errors:
        return 2

    count, site, bad, unplaced = defaultdict(int), {}, [], {}
    services = defaultdict(list)
    for path, number, header in includes(args.root, rules.skip):
        folder, target = folder_of(path), folder_of(header)
        if target != folder:
            count[folder, target] += 1
            site.setdefault((folder, target), f'{path}:{number}')
        if path in rules.services and target not in SERVICE_BASE:
            services[path].append(f'{path}:{number} includes {header}: a service includes only '
                                  f'{" and ".join(SERVICE_BASE)} headers')
        if folder not in rules.rank:
            unplaced.setdefault(folder, path)
        elif (why := rules.verdict(folder, header)) is not None:
            bad.append(f'{path}:{number} includes {header}: {why}')

    if args.pairs:
        for (a, b), n in sorted(count.items()):
            print(f'{a:32} -> {b:32} {n:5}{"  both ways" if (b, a) in count else ""}')
        both = sorted((a, b) for a, b in count if (b, a) in count and a < b)
        print(f'{len(both)} pairs of folders include each other:')
        for a, b in both:
            print(f'  {a} <-> {b}  ({count[a, b]} / {count[b, a]})')
        return 0

    edges = defaultdict(set)
    for a, b in count:
        edges[a].add(b)
        edges.setdefault(b, set())
    missing = [h for h in sorted(rules.services) if not os.path.isfile(os.path.join(args.root, h))]
    loops = cycles(edges)
    problems = bad + [line for h in sorted(services) for line in services[h]]
    problems += [f'the service {h} does not exist' for h in missing]
    problems += [f'{folder} is placed nowhere in the rules ({path})' for folder, path in sorted(unplaced.items())]
    for members, loop in loops:
        steps = ' -> '.join(f'{a} ({site[a, b]})' for a, b in zip(loop, loop[1:]))
        problems.append(f'a cycle among {" ".join(members)}: {steps} -> {loop[-1]}')
    for line in problems:
        print(f'[Layers] {line}')
    if problems:
        tally = defaultdict(int)
        for line in bad:
            tally[folder_of(line.split(':', 1)[0])] += 1
        print(f'[Layers] {len(bad)} includes break the order, {len(loops)} sets of folders include each other round; '
              'the breaking includes by folder: '
              + ', '.join(f'{f} {n}' for f, n in sorted(tally.items())))
        return 1
    print(f'[Layers] every include keeps to {os.path.relpath(args.rules, args.root)}, and no folders include each other round')
    return 0


if __name__ == '__main__':
    sys.exit(main())
