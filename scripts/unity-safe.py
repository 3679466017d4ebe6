#!/usr/bin/env python3
"""Which test files may share a unity translation unit with the others of their program.

A unity build pastes a program's files one after another, so what one file declares at namespace scope
is seen by the files after it. A name two files each declare for themselves would then be redefined
(a compile error) or, worse, overloaded, and a call could silently reach the other file's function.
Likewise a using-directive opens a whole namespace to the files that follow. This script keeps such
files apart: it prints, one per line, the files to leave out of the unity build.

usage: unity-safe.py <ctags> <project root> <list> [strict] [batch=<n>] [batch:<program>=<n>]...
The list holds one "<program> <file>" per line; the answer is the same pairs, for the files left out.
With batch=<n>, two files that clash only with each other need not be compiled alone: each file is
answered, "<program> <file> <batch>" for those put in a batch of at most n files (0: no limit) of
which no two clash, and "<program> <file>" for those that clash with a header and stay alone.
batch:<program>=<n> gives one program batches of another size.
With strict (for a library's files), a name also meets the same name of an enclosing or enclosed
namespace, and a file's own name that no header declares meets any header's name of that kind: an
inner name hides an outer one from the code of a file pasted after it. A using-declaration or
using-directive there meets a name the other file declares in any namespace (inside a namespace it
reaches the files pasted after it in that namespace), and two using-declarations of one name meet
when they bring in different things. And where two headers hold one name, one in a namespace within
the other's, a file that sees only the outer one and names it from code in the inner namespace meets a
file that includes the inner one's header.
"""
import json
import re
import subprocess
import sys
from collections import defaultdict
from pathlib import Path

# Tags that name something at namespace scope.
KINDS = {"function", "prototype", "variable", "struct", "class", "union", "enum", "typedef", "macro",
         "alias", "enumerator"}
# GoogleTest's macros look like functions to ctags and are the same in every file.
TEST_MACROS = re.compile(r"^(TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_P|INSTANTIATE_\w+|REGISTER_\w+|"
                         r"TYPED_TEST_SUITE\w*|GTEST_\w+|BENCHMARK\w*)$")
USING_DIRECTIVE = re.compile(r"^\s*using\s+namespace\s+([\w:]+)\s*;", re.M)
USING_DECLARATION = re.compile(r"^\s*using\s+((?:[\w]+::)+)(\w+)\s*;", re.M)
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
HEADER_DIRS = ["core", "deps", "sim", "ai", "mapgen", "scenario", "render", "ui", "platform", "net", "app", "tools",
               "tamber", "tablesmith", "tests", "verify", "screens", "editor", "save", "dialogs"]


def tags(ctags, files):
    out = subprocess.run([ctags, "--output-format=json", "--fields=+sZK", "--fields-C++=+{properties}", "--extras=-q",
                          "--kinds-C++=+pd", "--language-force=C++", "-f", "-", *files],
                         check=True, capture_output=True, text=True).stdout
    found = []
    for line in out.splitlines():
        try:
            tag = json.loads(line)
        except json.JSONDecodeError:
            continue
        if tag.get("_type") == "tag":
            found.append(tag)
    # Each enum by its file and qualified name: whether it is scoped and what holds it.
    enums = {}
    for tag in found:
        if tag.get("kind") == "enum":
            name = f"{tag['scope']}::{tag['name']}" if tag.get("scope") else tag["name"]
            enums[(tag["path"], name)] = tag
    for tag in found:
        if tag.get("kind") == "enumerator":
            tag["enum"] = enums.get((tag["path"], tag.get("scope", "")))
        yield tag


def namespace_of(tag):
    """The namespace a tag is declared in, anonymous ones dropped; None inside a class or function."""
    kind = tag.get("scopeKind")
    if tag.get("kind") == "enumerator":
        enum = tag.get("enum")
        # A scoped enum's values are named through the enum only.
        if enum is not None and "scopedenum" in enum.get("properties", ""):
            return None
        # An unscoped enum's values belong to what holds the enum: counted in its namespace; an enum
        # ctags did not place counts at the file's level.
        if enum is None:
            return ""
        return namespace_of(enum)
    if kind is None:
        return ""
    if kind != "namespace":
        return None
    return "::".join(p for p in tag["scope"].split("::") if not p.startswith("__anon"))


def main():
    ctags, root = sys.argv[1], Path(sys.argv[2])
    strict = "strict" in sys.argv[4:]
    batch = next((int(a.split("=", 1)[1]) for a in sys.argv[4:] if a.startswith("batch=")), None)
    sizes = {a[len("batch:"):].split("=", 1)[0]: int(a.split("=", 1)[1]) for a in sys.argv[4:]
             if a.startswith("batch:")}
    programs = defaultdict(list)
    for line in Path(sys.argv[3]).read_text().splitlines():
        if line.strip():
            program, f = line.split(" ", 1)
            programs[program].append(f)
    headers = [str(p) for d in HEADER_DIRS for p in sorted((root / d).rglob("*.h")) if (root / d).is_dir()]
    # Every name each namespace of the project's headers holds, for the using-directives.
    in_namespace = defaultdict(set)
    header_tags = list(tags(ctags, headers))
    for tag in header_tags:
        ns = namespace_of(tag)
        if ns is not None and (tag["kind"] in KINDS or tag["kind"] == "namespace"):
            in_namespace[ns].add(tag["name"])
    layered = layered_names(header_tags) if strict else {}
    for program in sorted(programs):
        alone, edges = clashes(ctags, root, programs[program], in_namespace, strict, layered)
        if batch is None:
            for f in left_out(programs[program], alone, edges):
                print(program, f)
            continue
        for f in alone:
            print(program, f)
        for index, members in enumerate(batches(programs[program], alone, edges, sizes.get(program, batch))):
            for f in members:
                print(program, f, f"b{index}")


def layered_names(header_tags):
    """Header path -> (name, namespace) of each name that headers declare in two different namespaces,
    one enclosing the other: a file that sees only the outer one would, pasted after a file that
    includes the inner one's header, reach the inner one from code inside it."""
    spaces = defaultdict(set)
    for tag in header_tags:
        ns = namespace_of(tag)
        if ns is not None and tag["kind"] in KINDS:
            spaces[tag["name"]].add(ns)
    layered = {name for name, held in spaces.items()
               if any(a != b and nested(a, b) for a in held for b in held)}
    by_header = defaultdict(set)
    for tag in header_tags:
        ns = namespace_of(tag)
        if ns is not None and tag["kind"] in KINDS and tag["name"] in layered:
            by_header[str(Path(tag["path"]).resolve())].add((tag["name"], ns))
    return by_header


def nested(a, b):
    """Whether one of two namespaces ("" the global one) is the other or encloses it."""
    return a == b or not a or not b or a.startswith(b + "::") or b.startswith(a + "::")


def split(qualified):
    ns, _, name = qualified.rpartition("::")
    return ns, name


def by_name(names):
    """Qualified names by their last part: name -> the namespaces that hold it."""
    index = defaultdict(list)
    for q in names:
        ns, name = split(q)
        index[name].append(ns)
    return index


def meet(names_a, names_b, index_b=None):
    """Some name of one set is the same name as one of the other in a nested namespace (index_b: the
    second set's by_name, when made once for many calls)."""
    index_b = by_name(names_b) if index_b is None else index_b
    for q in names_a:
        ns, name = split(q)
        if any(nested(ns, other) for other in index_b.get(name, ())):
            return True
    return False


# Each file's text and the headers it includes directly, read once a run: the library files of one
# folder include the same headers hundreds of times.
TEXTS = {}
DIRECT = {}


def text_of(path):
    if path not in TEXTS:
        TEXTS[path] = path.read_text(errors="replace")
    return TEXTS[path]


def direct_includes(root, at):
    if at not in DIRECT:
        found = []
        for m in QUOTED_INCLUDE.finditer(text_of(at)):
            for path in (at.parent / m.group(1), root / m.group(1)):
                if path.is_file():
                    found.append(path.resolve())
                    break
        DIRECT[at] = found
    return DIRECT[at]


def included(root, f):
    """The project's headers a file includes, itself or through another, by a quoted include found
    beside the including file or from the project's top."""
    seen, known, queue = [], set(), [Path(f)]
    while queue:
        at = queue.pop()
        for path in direct_includes(root, at):
            if path not in known:
                known.add(path)
                seen.append(path)
                queue.append(path)
    return seen


def clashes(ctags, root, files, in_namespace, strict=False, layered=None):
    """The files that must stay alone, and for each other file the files it may not be pasted with."""
    own = defaultdict(set)      # file -> qualified names it declares itself
    internal = defaultdict(set)  # file -> those of them in an anonymous namespace
    visible = defaultdict(set)  # file -> unqualified names it makes visible at file level to what follows
    opened = defaultdict(set)   # file -> namespaces it opens with a using-directive
    declared_as = defaultdict(lambda: defaultdict(set))  # file -> qualified name -> how it is declared
    seen = defaultdict(lambda: defaultdict(set))  # file -> layered name -> namespaces its headers hold it in
    spaces = defaultdict(set)  # file -> namespaces its code is in
    texts = {}
    for tag in tags(ctags, files):
        ns = namespace_of(tag)
        if ns is None or tag["kind"] not in KINDS or TEST_MACROS.match(tag["name"]) or tag["name"].startswith("__anon"):
            continue
        qualified = f"{ns}::{tag['name']}" if ns else tag["name"]
        spaces[tag["path"]].add(ns)
        own[tag["path"]].add(qualified)
        declared_as[tag["path"]][qualified].add((tag["kind"], "__anon" in tag.get("scope", ""),
                                                 " ".join(tag.get("pattern", "").split())))
        if "__anon" in tag.get("scope", ""):
            internal[tag["path"]].add(f"{ns}::{tag['name']}" if ns else tag["name"])
    for f in files:
        text = texts[f] = Path(f).read_text(errors="replace")
        for m in USING_DIRECTIVE.finditer(text):
            opened[f].add(m.group(1).lstrip(":"))
        # A header's using-directive, even in a function, is parsed where the first pasted file that
        # includes it does so: after what an earlier file opened.
        for header in included(root, f):
            for m in USING_DIRECTIVE.finditer(text_of(header)):
                opened[f].add(m.group(1).lstrip(":"))
            for name, ns in (layered or {}).get(str(header), ()):
                seen[f][name].add(ns)
        for m in USING_DECLARATION.finditer(text):
            visible[f].add((m.group(2), m.group(1).strip(":") + "::" + m.group(2)))

    def same_alias(a, b, name):
        # A type alias both files declare by the same line, in the same kind of namespace, and nothing
        # else of that name: declared twice it names one type (were it two, the compiler says so).
        kinds = declared_as[a][name]
        return kinds == declared_as[b][name] and all(kind == "typedef" for kind, _, _ in kinds)

    def clash(a, b):
        shared = own[a] & own[b]
        if not strict:
            shared = {n for n in shared if not same_alias(a, b, n)}
        if shared or (strict and meet(own[a], own[b], indexes[b])):
            return True
        # x's headers hold a name in a namespace that y's headers hold it within, in a namespace x's do
        # not: code of x in that inner namespace naming it would reach y's.
        for x, y in ((a, b), (b, a)):
            for name in seen[x].keys() & seen[y].keys():
                inner = {q for q in seen[y][name] - seen[x][name] if q in spaces[x] or
                         any(ns.startswith(q + "::") for ns in spaces[x])}
                if any(p != q and nested(p, q) and len(p) < len(q) for p in seen[x][name] for q in inner) and \
                        re.search(rf"\b{re.escape(name)}\b", texts[x]):
                    return True
        # What a file declares at its top level meets the other's using-declarations and directives; in
        # the strict form any name of its own does, whatever namespace holds it: a using-declaration or
        # directive inside a namespace reaches the files pasted after it in that namespace too.
        if strict:
            a_top, b_top = tops[a], tops[b]
            # Two using-declarations of one name that bring in different things.
            targets_a = dict(visible[a])
            if any(name in targets_a and targets_a[name] != target for name, target in visible[b]):
                return True
        else:
            a_top = {n for n in own[a] if "::" not in n}
            b_top = {n for n in own[b] if "::" not in n}
        for x, y, y_top in ((a, b, b_top), (b, a, a_top)):
            # x's using-declarations against y's own names.
            if any(name in y_top for name, _ in visible[x]):
                return True
            # x's using-directives against y's own names, unless y opens the same namespace itself.
            for ns in opened[x] - opened[y]:
                if y_top & in_namespace.get(ns, set()):
                    return True
                # ... and against the names y brings in itself, by a using-declaration or by opening
                # another namespace: the one name would then reach two declarations.
                names = in_namespace.get(ns, set())
                if any(name in names and target != f"{ns}::{name}" for name, target in visible[y]):
                    return True
                for other in opened[y] - opened[x]:
                    if names & in_namespace.get(other, set()):
                        return True
        return False

    # A file that declares for itself a name some header puts in the global namespace could take over
    # calls of a file that includes that header: it stays alone.
    alone = [f for f in files if {n for n in own[f] if "::" not in n} & in_namespace.get("", set())]
    indexes = {f: by_name(own[f]) for f in files}
    tops = {f: set(indexes[f]) for f in files}
    if strict:
        declared = {f"{ns}::{n}" if ns else n for ns, names in in_namespace.items() for n in names}
        declared_index = by_name(declared)
        for f in files:
            if f not in alone and meet((own[f] - declared) | internal[f], declared, declared_index):
                alone.append(f)
    edges = defaultdict(set)
    for i, a in enumerate(files):
        for b in files[i + 1:]:
            if clash(a, b):
                edges[a].add(b)
                edges[b].add(a)
    return sorted(alone), edges


def left_out(files, alone, edges):
    """The files to compile alone so that the others may share any batch: those that clash with a
    header, then the file with the most clashes until none are left."""
    edges = defaultdict(set, {f: set(others) for f, others in edges.items()})
    out = list(alone)
    for f in alone:
        for other in edges.pop(f, set()):
            edges[other].discard(f)
    while any(edges.values()):
        worst = max(files, key=lambda f: (len(edges[f]), f))
        out.append(worst)
        for other in edges.pop(worst):
            edges[other].discard(worst)
    return sorted(out)


def batches(files, alone, edges, size):
    """The files but those alone in batches of at most size (0: any), no two clashing in one: each file
    in list order joins the first batch with room that holds none it clashes with. The room is evened
    out over as many batches as size needs (72 files in batches of 32 make 24, 24, 24, not 32, 32, 8): a
    short last batch left a core idle while the long ones compiled."""
    pasted = [f for f in files if f not in alone]
    count = -(-len(pasted) // size) if size else 1
    even, extra = divmod(len(pasted), max(count, 1))

    def room(index):
        if not size:
            return None
        return even + (index < extra) if index < count else size

    made = []
    for f in pasted:
        for index, members in enumerate(made):
            if (room(index) is None or len(members) < room(index)) and not edges.get(f, set()) & set(members):
                members.append(f)
                break
        else:
            made.append([f])
    return made


if __name__ == "__main__":
    main()
