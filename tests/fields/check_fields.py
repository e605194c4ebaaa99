#!/usr/bin/env python3
"""Every data member of a class that prints itself through URNO_FIELDS is
either printed (named in its fields(), by the macro or by hand) or named in
the URNO_NOT_PRINTED list beside it; a class derived from one adds members
only with a fields() of its own that does the same. A member added and
forgotten fails here, naming the class and the member.

usage: check_fields.py BUILD_DIR SOURCE_DIR  (BUILD_DIR holds compile_commands.json)
"""
import json
import os
import re
import shlex
import sys
from concurrent.futures import ProcessPoolExecutor

try:
    import clang.cindex as ci
except ImportError:  # a Python of its own (pyenv, venv) does not see Debian's
    sys.path.append("/usr/lib/python3/dist-packages")
    import clang.cindex as ci

AREAS = ("ads", "core", "game", "shop", "sound", "store", "runtime", "app", "web")
USES = re.compile(r"\bURNO_(FIELDS|NOT_PRINTED)\s*\(")
NOT_PRINTED = re.compile(r"\bURNO_NOT_PRINTED\s*\(([^)]*)\)")


def load_library():
    for name in ("libclang-14.so.1", "libclang.so"):
        try:
            ci.Config.set_library_file(name)
            ci.Index.create()
            return
        except Exception:  # noqa: BLE001 - try the next name
            ci.Config.loaded = False
    ci.Index.create()


def arguments(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    out, skip = [], False
    for a in args[1:]:
        if skip:
            skip = False
        elif a == "-o":
            skip = True
        elif a != "-c" and a != entry["file"] and not a.startswith(("-fsanitize", "-Werror")):
            out.append(a)
    return out + ["-Wno-unknown-warning-option", "-Wno-everything"]


def read_tu(job):
    """What one translation unit shows: the methods that use URNO_FIELDS or
    URNO_NOT_PRINTED, and every class of ours with its bases and members."""
    entry, source = job
    load_library()
    tu = ci.Index.create().parse(entry["file"], args=arguments(entry))
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    if errors:
        return {"error": (entry["file"], errors[:5])}
    texts, methods, classes = {}, [], {}

    def ours(c):
        f = c.location.file
        return f is not None and f.name.startswith(source) and "/build/" not in f.name[len(source):]

    def text_of(c):
        path = c.extent.start.file.name
        if path not in texts:
            with open(path, "rb") as f:
                texts[path] = f.read()
        return texts[path][c.extent.start.offset:c.extent.end.offset].decode("utf-8", "replace")

    def name(c):
        return c.type.get_canonical().spelling

    def where(c):
        return "%s:%d" % (os.path.relpath(c.location.file.name, source), c.location.line)

    def method(k):
        text = text_of(k)
        if not USES.search(text):
            return
        cls = k.semantic_parent
        quiet, spans, start = set(), [], k.extent.start.offset
        for match in NOT_PRINTED.finditer(text):
            quiet.update(n.strip() for n in match.group(1).split(",") if n.strip())
            spans.append((start + match.start(), start + match.end()))
        printed = set()
        for ref in k.walk_preorder():
            # a name inside URNO_NOT_PRINTED only proves that it exists
            if ref.kind != ci.CursorKind.MEMBER_REF_EXPR or ref.referenced is None \
                    or any(a <= ref.location.offset < b for a, b in spans):
                continue
            if ref.referenced.kind == ci.CursorKind.FIELD_DECL and ref.referenced.semantic_parent == cls:
                printed.add(ref.referenced.spelling)
        methods.append((name(cls), where(k), sorted(printed), sorted(quiet)))

    def walk(c):
        for k in c.get_children():
            if k.kind in (ci.CursorKind.NAMESPACE, ci.CursorKind.UNEXPOSED_DECL):
                walk(k)
            elif k.kind == ci.CursorKind.CXX_METHOD and k.is_definition() and ours(k):
                method(k)
            elif k.kind in (ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL) and k.is_definition() and ours(k):
                members = [m.spelling for m in k.get_children() if m.kind == ci.CursorKind.FIELD_DECL]
                bases = [name(b.referenced) for b in k.get_children()
                         if b.kind == ci.CursorKind.CXX_BASE_SPECIFIER and b.referenced is not None]
                classes[name(k)] = (where(k), members, bases)
                walk(k)

    walk(tu.cursor)
    return {"methods": methods, "classes": classes}


def sources(source, pattern):
    """The translation units that show what matches: the sources that match,
    and the sources named after headers that do."""
    found = set()
    for area in AREAS:
        for root, _, files in os.walk(os.path.join(source, area)):
            for n in files:
                if not n.endswith((".h", ".cpp")) or n == "Fields.h":
                    continue
                p = os.path.join(root, n)
                with open(p, encoding="utf-8", errors="replace") as fh:
                    if pattern.search(fh.read()):
                        found.add(p if n.endswith(".cpp") else p[:-2] + ".cpp")
    return found


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2]) + os.sep
    with open(os.path.join(build, "compile_commands.json")) as f:
        db = {e["file"]: e for e in json.load(f)}
    pool = ProcessPoolExecutor(max_workers=int(os.environ.get("JOBS", "4")))
    failures, methods, classes, parsed = [], {}, {}, set()

    def parse(files):
        files = sorted(f for f in files if f in db and f not in parsed)
        parsed.update(files)
        for r in pool.map(read_tu, [(db[f], source) for f in files]):
            if "error" in r:
                failures.append("%s does not parse with clang: %s" % (r["error"][0], "; ".join(r["error"][1])))
                continue
            for cls, at, printed, quiet in r["methods"]:
                methods[cls] = (at, printed, quiet)
            classes.update(r["classes"])

    parse(sources(source, USES))
    # then the classes derived from those, until no new name turns up
    names = set()
    while True:
        short = {c.split("::")[-1] for c in methods} | {c.split("::")[-1] for c in classes if derived(c, methods, classes)}
        if short <= names:
            break
        names |= short
        parse(sources(source, re.compile(r"\b(public|protected|private)\s+(\w+::)*(%s)\b" % "|".join(sorted(names)))))
    pool.shutdown()

    for cls, (at, members, bases) in sorted(classes.items()):
        if cls in methods:
            mat, printed, quiet = methods[cls]
            for m in members:
                if m not in printed and m not in quiet:
                    failures.append("%s: %s::%s is neither printed by its fields() nor in its URNO_NOT_PRINTED list"
                                    % (mat, cls, m))
            for q in quiet:
                if q not in members:
                    failures.append("%s: URNO_NOT_PRINTED names %s, which is not a data member of %s" % (mat, q, cls))
                elif q in printed:
                    failures.append("%s: %s::%s is printed and in URNO_NOT_PRINTED too" % (mat, cls, q))
        elif members and derived(cls, methods, classes):
            failures.append("%s: %s prints itself through a base's fields(), which leaves out its own %s: give it a "
                            "fields() that prints them or lists them in URNO_NOT_PRINTED" % (at, cls, ", ".join(members)))
    for cls in methods:
        if cls not in classes:
            failures.append("%s: the class %s was not seen" % (methods[cls][0], cls))
    for f in failures:
        print(f)
    print("%d classes checked, %d problems" % (len(methods), len(failures)))
    return 1 if failures or not methods else 0


def derived(cls, methods, classes, seen=None):
    """Whether cls has a base, however far up, that prints itself."""
    seen = seen or set()
    for b in classes.get(cls, ("", [], []))[2]:
        if b in seen:
            continue
        seen.add(b)
        if b in methods or derived(b, methods, classes, seen):
            return True
    return False


if __name__ == "__main__":
    sys.exit(main())
