#!/usr/bin/env python3
"""Replays the crash states of the first start after an import.

    tools/crashreplay/crash_replay.py [--urno PATH] [--save PATH] [--jobs N] [--keep]

A game is played for a few seconds, `urno-save import` leaves a reserve
(gold 987654 and a few devices), and the first start after it (a purchase,
some frames, the end of the script) runs under strace, which records every
file operation with the bytes written. From the trace the operations on the
save folder are rebuilt, and for every prefix of them the folder a crash or a
power cut could leave is materialised from a snapshot taken before that start:

  crash      every operation of the prefix applied (the process died);
  power cut  only what an fsync made durable: a file holds what it held at
             its last fsync (empty if it never had one), and the creates,
             renames and unlinks since the folder's last fsync are all lost,
             kept one alone, or kept as an in-order prefix; and the same
             folder states with the files' unsynced data kept.

Each distinct folder is started (start, frames, print store urno) on a copy:
the start must end within the timeout, load a whole copy (no load-error
dialog) and show the imported tree (the imported gold, less at most what the
traced session spent, and the imported devices), and afterwards the slot that
keeps the save from before the import (urno_before_import) must hold what the
uncut start put there. The counts are printed; the exit status is 0 only when
no state failed.
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

IMPORTED_MONEY = 987654
IMPORTED_DEVICES = [3, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]
TRACED = ["open", "openat", "creat", "write", "pwrite64", "writev", "pwritev", "pwritev2", "lseek",
          "ftruncate", "truncate", "fallocate", "rename", "renameat", "renameat2", "unlink", "unlinkat",
          "link", "linkat", "fsync", "fdatasync", "sync_file_range", "syncfs", "close", "dup", "dup2", "dup3",
          "mkdir", "mkdirat"]
O_CREAT, O_TRUNC, O_APPEND = "O_CREAT", "O_TRUNC", "O_APPEND"


# ---------------------------------------------------------------- strace text

def unescape(s):
    """The bytes of a C string as strace prints it (quotes removed)."""
    out = bytearray()
    i = 0
    simple = {"n": 10, "t": 9, "r": 13, "v": 11, "f": 12, "\\": 92, '"': 34, "'": 39, "?": 63, "a": 7, "b": 8}
    while i < len(s):
        c = s[i]
        if c != "\\":
            out += c.encode()
            i += 1
            continue
        n = s[i + 1]
        if n == "x":
            out.append(int(s[i + 2:i + 4], 16))
            i += 4
        elif n in simple:
            out.append(simple[n])
            i += 2
        elif n.isdigit():
            j = i + 1
            while j < len(s) and j < i + 4 and s[j] in "01234567":
                j += 1
            out.append(int(s[i + 1:j], 8) & 255)
            i = j
        else:
            out += n.encode()
            i += 2
    return bytes(out)


def split_args(s):
    """Top-level comma-separated arguments, respecting strings and brackets."""
    args, cur, depth, i = [], [], 0, 0
    while i < len(s):
        c = s[i]
        if c == '"':
            j = i + 1
            while s[j] != '"':
                j += 2 if s[j] == "\\" else 1
            cur.append(s[i:j + 1])
            i = j + 1
            continue
        if c in "([{<":
            depth += 1
        elif c in ")]}>":
            depth -= 1
        if c == "," and depth == 0:
            args.append("".join(cur).strip())
            cur = []
        else:
            cur.append(c)
        i += 1
    if "".join(cur).strip():
        args.append("".join(cur).strip())
    return args


def close_paren(s, start):
    """Index of the parenthesis closing the one at start."""
    depth, i = 0, start
    while i < len(s):
        c = s[i]
        if c == '"':
            i += 1
            while s[i] != '"':
                i += 2 if s[i] == "\\" else 1
        elif c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
            if depth == 0:
                return i
        i += 1
    return -1


def parse_trace(path):
    """(pid, name, args, ret) for each finished call, in completion order."""
    pending = {}
    calls = []
    line_re = re.compile(r"^(\d+)\s+(\d\d:\d\d:\d\d\.\d+)\s+(.*)$")
    with open(path, encoding="latin-1") as f:
        for line in f:
            m = line_re.match(line.rstrip("\n"))
            if not m:
                continue
            pid, rest = m.group(1), m.group(3)
            if rest.startswith("---") or rest.startswith("+++"):
                continue
            if rest.endswith("<unfinished ...>"):
                pending[pid] = rest[:-len("<unfinished ...>")].rstrip()
                continue
            r = re.match(r"^<\.\.\. (\w+) resumed>(.*)$", rest)
            if r:
                head = pending.pop(pid, None)
                if head is None:
                    continue
                tail = r.group(2)
                rest = head + (", " if tail and not tail.lstrip().startswith(")") and not head.endswith("(") else "") + tail.lstrip()
            p = rest.find("(")
            if p < 0:
                continue
            name = rest[:p]
            q = close_paren(rest, p)
            if q < 0:
                continue
            args = split_args(rest[p + 1:q])
            ret = rest[q + 1:].strip()
            if not ret.startswith("="):
                continue
            calls.append((pid, name, args, ret[1:].strip()))
    return calls


def fd_of(arg):
    """(number, path) of an `-y` descriptor argument like 5</a/b>."""
    m = re.match(r"^(-?\d+)(?:<(.*)>)?$", arg)
    if not m:
        return None, None
    p = m.group(2)
    if p is not None:
        p = unescape(p).decode("utf-8", "replace")
        p = re.sub(r" \(deleted\)$", "", p)
    return int(m.group(1)), p


def ret_value(ret):
    m = re.match(r"^(-?\d+)", ret)
    return int(m.group(1)) if m else None


# ---------------------------------------------------------------- operations

def folder_ops(calls, folder, cwd):
    """The operations on files directly in `folder`, in order:
    ('create', name) ('data', name, offset, bytes) ('truncate', name, size)
    ('rename', a, b) ('unlink', name) ('fsync', name) ('fsyncdir',)."""
    folder = os.path.normpath(folder)
    fds = {}  # number -> [path, position, append]
    ops = []
    exists = set(os.listdir(folder))
    skipped = set()

    def name_in(path):
        if path is None:
            return None
        path = os.path.normpath(path)
        return os.path.basename(path) if os.path.dirname(path) == folder else None

    def resolve(dirarg, patharg):
        p = unescape(patharg.strip('"')).decode("utf-8", "replace")
        if os.path.isabs(p):
            return p
        base = cwd
        if dirarg is not None and dirarg != "AT_FDCWD":
            _, dp = fd_of(dirarg)
            base = dp or cwd
        return os.path.join(base, p)

    def desc(arg):
        n, p = fd_of(arg)
        if n is None:
            return None, None
        e = fds.get(n)
        if p is None and e:
            p = e[0]
        return n, p

    for pid, name, args, ret in calls:
        rv = ret_value(ret)
        failed = rv is None or rv < 0
        if name in ("open", "openat", "creat"):
            if failed:
                continue
            if name == "openat":
                path, flags = resolve(args[0], args[1]), args[2]
            elif name == "open":
                path, flags = resolve(None, args[0]), args[1]
            else:
                path, flags = resolve(None, args[0]), "O_CREAT|O_WRONLY|O_TRUNC"
            _, rpath = fd_of(ret)
            fds[rv] = [rpath or path, 0, O_APPEND in flags]
            n = name_in(path)
            if n is None:
                continue
            if O_CREAT in flags and n not in exists:
                ops.append(("create", n))
                exists.add(n)
            if O_TRUNC in flags:
                ops.append(("truncate", n, 0))
        elif name in ("dup", "dup2", "dup3"):
            if not failed:
                n, p = desc(args[0])
                if n in fds:
                    fds[rv] = fds[n]
        elif name == "close":
            n, _ = fd_of(args[0])
            fds.pop(n, None)
        elif name == "lseek":
            n, p = desc(args[0])
            if not failed and n in fds:
                fds[n][1] = rv
        elif name in ("write", "pwrite64", "writev", "pwritev", "pwritev2"):
            n, p = desc(args[0])
            if failed or rv == 0:
                continue
            if name in ("write", "pwrite64"):
                data = unescape(args[1][1:-1]) if args[1].startswith('"') else None
            else:
                data = b"".join(unescape(s[1:-1]) for s in re.findall(r'iov_base=("(?:[^"\\]|\\.)*")', args[1]))
            if data is None:
                raise SystemExit("crash_replay: a write's bytes are missing from the trace: %r" % (args,))
            if len(data) < rv:
                raise SystemExit("crash_replay: a write's bytes are cut short in the trace (raise -s)")
            data = data[:rv]
            e = fds.get(n)
            if name in ("pwrite64", "pwritev", "pwritev2"):
                off = int(args[-1] if name == "pwrite64" else args[3])
            else:
                off = e[1] if e else 0
                if e and e[2]:
                    off = None  # appended: at the end
                if e:
                    e[1] += rv
            nm = name_in(p)
            if nm is not None:
                ops.append(("data", nm, off, data))
        elif name in ("ftruncate", "truncate", "fallocate"):
            if failed:
                continue
            if name == "truncate":
                nm = name_in(resolve(None, args[0]))
            else:
                nm = name_in(desc(args[0])[1])
            if nm is None:
                continue
            if name == "fallocate":
                mode = args[1]
                if mode not in ("0", "FALLOC_FL_KEEP_SIZE"):
                    skipped.add("fallocate " + mode)
                if mode == "0":
                    ops.append(("extend", nm, int(args[2]) + int(args[3])))
            else:
                ops.append(("truncate", nm, int(args[1])))
        elif name in ("rename", "renameat", "renameat2"):
            if failed:
                continue
            if name == "rename":
                a, b = resolve(None, args[0]), resolve(None, args[1])
            else:
                a, b = resolve(args[0], args[1]), resolve(args[2], args[3])
                if name == "renameat2" and args[4] not in ("0",):
                    skipped.add("renameat2 " + args[4])
            na, nb = name_in(a), name_in(b)
            if na is not None and nb is not None:
                ops.append(("rename", na, nb))
                exists.discard(na)
                exists.add(nb)
            elif na is not None or nb is not None:
                skipped.add("rename across folders")
        elif name in ("unlink", "unlinkat"):
            if failed:
                continue
            path = resolve(None, args[0]) if name == "unlink" else resolve(args[0], args[1])
            nm = name_in(path)
            if nm is not None:
                ops.append(("unlink", nm))
                exists.discard(nm)
        elif name in ("link", "linkat", "mkdir", "mkdirat"):
            if not failed:
                path = resolve(None, args[1] if name == "link" else args[0]) if name in ("link", "mkdir") \
                    else resolve(args[2] if name == "linkat" else args[0], args[3] if name == "linkat" else args[1])
                if name_in(path) is not None:
                    skipped.add(name)
        elif name in ("fsync", "fdatasync", "sync_file_range"):
            if failed:
                continue
            n, p = desc(args[0])
            if p is not None and os.path.normpath(p) == folder:
                ops.append(("fsyncdir",))
            elif name_in(p) is not None:
                if name == "sync_file_range":
                    skipped.add("sync_file_range")  # starts write-back only: durable nothing
                else:
                    ops.append(("fsync", name_in(p)))
        elif name == "syncfs":
            if not failed:
                skipped.add("syncfs")
    return ops, skipped


# ---------------------------------------------------------------- file system model

class Model:
    """The save folder as the process sees it and as the disk holds it."""

    def __init__(self, snapshot):
        self.inodes = {}  # id -> [current bytearray, durable bytes]
        self.cur = {}  # name -> inode
        self.next = 0
        for n in sorted(os.listdir(snapshot)):
            p = os.path.join(snapshot, n)
            if os.path.isfile(p) and not os.path.islink(p):
                with open(p, "rb") as f:
                    b = f.read()
                self.cur[n] = self.new(b, b)
        self.dur = dict(self.cur)
        self.pending = []  # directory operations since the folder's last fsync

    def new(self, cur, dur):
        self.next += 1
        self.inodes[self.next] = [bytearray(cur), bytes(dur)]
        return self.next

    @staticmethod
    def apply_dir(d, op):
        d = dict(d)
        if op[0] == "create":
            d[op[1]] = op[2]
        elif op[0] == "rename":
            if op[1] in d:
                d[op[2]] = d.pop(op[1])
        elif op[0] == "unlink":
            d.pop(op[1], None)
        return d

    def apply(self, op):
        kind = op[0]
        if kind == "create":
            i = self.new(b"", b"")
            dop = ("create", op[1], i)
            self.cur = self.apply_dir(self.cur, dop)
            self.pending.append(dop)
        elif kind in ("rename", "unlink"):
            self.cur = self.apply_dir(self.cur, op)
            self.pending.append(op)
        elif kind == "fsyncdir":
            self.dur = dict(self.cur)
            self.pending = []
        else:
            i = self.cur.get(op[1])
            if i is None:
                return
            b = self.inodes[i][0]
            if kind == "data":
                off = len(b) if op[2] is None else op[2]
                if len(b) < off:
                    b.extend(b"\0" * (off - len(b)))
                b[off:off + len(op[3])] = op[3]
            elif kind == "truncate":
                if op[2] <= len(b):
                    del b[op[2]:]
                else:
                    b.extend(b"\0" * (op[2] - len(b)))
            elif kind == "extend":
                if op[2] > len(b):
                    b.extend(b"\0" * (op[2] - len(b)))
            elif kind == "fsync":
                self.inodes[i][1] = bytes(b)

    def states(self):
        """(label, {name: bytes}) for a crash and the power cuts at this point."""
        out = [("crash", {n: bytes(self.inodes[i][0]) for n, i in self.cur.items()})]
        dirs = [("all folder changes since its fsync lost", self.dur)]
        for k, op in enumerate(self.pending):
            dirs.append(("only %s kept" % describe(op), self.apply_dir(self.dur, op)))
        d = self.dur
        for k, op in enumerate(self.pending):
            d = self.apply_dir(d, op)
            dirs.append(("folder changes kept up to %s" % describe(op), d))
        for label, d in dirs:
            out.append(("power cut, unsynced data lost, " + label,
                        {n: self.inodes[i][1] for n, i in d.items()}))
            out.append(("power cut, unsynced data kept, " + label,
                        {n: bytes(self.inodes[i][0]) for n, i in d.items()}))
        return out


def describe(op):
    if op[0] == "create":
        return "create %s" % op[1]
    if op[0] == "rename":
        return "rename %s -> %s" % (op[1], op[2])
    if op[0] == "unlink":
        return "unlink %s" % op[1]
    if op[0] == "data":
        return "write %d bytes to %s at %s" % (len(op[3]), op[1], "end" if op[2] is None else op[2])
    if op[0] == "truncate":
        return "truncate %s to %d" % (op[1], op[2])
    if op[0] == "extend":
        return "extend %s to %d" % (op[1], op[2])
    if op[0] == "fsync":
        return "fsync %s" % op[1]
    return "fsync folder"


def digest(files):
    h = hashlib.sha256()
    for n in sorted(files):
        h.update(n.encode() + b"\0" + hashlib.sha256(files[n]).digest())
    return h.hexdigest()


# ---------------------------------------------------------------- running the game

def run_script(urno, data, script, timeout, trace=None):
    path = data.rstrip("/") + ".script"
    with open(path, "w") as f:
        f.write(script)
    cmd = [urno, "--script", path, "--headless", "--data", data]
    if trace:
        cmd = ["strace", "-f", "-tt", "-y", "-qq", "-e", "abbrev=none", "-s", "16777216", "-xx",
               "-o", trace, "-e", "trace=" + ",".join(TRACED)] + cmd
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    try:
        return subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None


def stores(stdout):
    out = []
    for line in stdout.splitlines():
        try:
            out.append(json.loads(line))
        except ValueError:
            pass
    return out


CHECK = "start\nframes 24\nprint store urno\nprint @main.urno.alertDialog\nkill\n"


def check_state(urno, work, key, files, least_money, slot, timeout):
    d = os.path.join(work, "s" + key[:16])
    os.mkdir(d)
    try:
        for n, b in files.items():
            with open(os.path.join(d, n), "wb") as f:
                f.write(b)
        r = run_script(urno, d, CHECK, timeout)
        if r is None:
            return "the start hung (no end in %d s)" % timeout
        if r.returncode != 0:
            return "exit status %d: %s" % (r.returncode, r.stderr.strip()[-300:])
        lines = stores(r.stdout)
        store = next((x for x in lines if "store" in x), None)
        dialog = next((x for x in lines if x.get("path") == "@main.urno.alertDialog"), None)
        if store is None:
            return "no store printed"
        money = store["data"].get("money")
        devices = store["data"].get("souchiNumArray")
        alert = store["fields"].get("ALERT_FLG")
        problems = []
        if dialog is None or dialog.get("error") != "not found":
            problems.append("the load-error dialog is shown")
        if alert not in (0, None, False):
            problems.append("ALERT_FLG %r" % alert)
        if not isinstance(money, (int, float)) or money < least_money:
            problems.append("gold %r (imported %d)" % (money, IMPORTED_MONEY))
        try:
            with open(os.path.join(d, "urno_before_import"), "rb") as f:
                kept = f.read()
        except FileNotFoundError:
            kept = None
        if kept != slot:
            problems.append("the slot does not hold the save from before the import (%s)" %
                            ("missing" if kept is None else "%d bytes" % len(kept)))
        if not isinstance(devices, list) or any(
                (devices[i] if i < len(devices) else 0) < v for i, v in enumerate(IMPORTED_DEVICES)):
            problems.append("devices %r (imported %r)" % (devices, IMPORTED_DEVICES))
        return "; ".join(problems) or None
    finally:
        shutil.rmtree(d, ignore_errors=True)
        try:
            os.unlink(d + ".script")
        except OSError:
            pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(os.path.dirname(here))
    ap = argparse.ArgumentParser()
    ap.add_argument("--urno", default=os.path.join(root, "build/release/app/urno"))
    ap.add_argument("--save", default=os.path.join(root, "build/release/app/urno-save"))
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--timeout", type=int, default=30)
    ap.add_argument("--keep", action="store_true", help="keep the work folder (trace, snapshot)")
    ap.add_argument("--unlink-reserve-first", action="store_true",
                    help="check the checker: replay as if the start deleted the reserve before anything else "
                         "(the order that lost imports); failures are then expected")
    a = ap.parse_args()
    if not shutil.which("strace"):
        print("crash_replay: strace is missing", file=sys.stderr)
        return 2
    work = tempfile.mkdtemp(prefix="urno-crash-replay-")
    try:
        data = os.path.join(work, "data")
        # A few seconds of play before the import: a save of the game's own.
        r = run_script(a.urno, data, "seed 3\nstart\nframes 24\ntap @scene.op_pop.skip_btn\n"
                       "tap @scene.op_pop.start_btn\nframes 24\ntap @scene.chara_field.tap_mc\n"
                       "frames 12\ntap @scene.chara_field.tap_mc\nframes 48\n", a.timeout)
        if r is None or r.returncode != 0:
            print("crash_replay: the first play failed:\n" + (r.stderr if r else "timeout"), file=sys.stderr)
            return 2
        imp = os.path.join(work, "import.json")
        with open(imp, "w") as f:
            json.dump({"money": IMPORTED_MONEY, "initFlg": 1, "gameStartFlg": 1, "tutoFlg": 5,
                       "floorOpenFlgArray": [1] + [0] * 13, "souchiNumArray": IMPORTED_DEVICES}, f)
        r = subprocess.run([a.save, "--data", data, "import", "urno", imp], capture_output=True, text=True)
        if r.returncode != 0:
            print("crash_replay: the import failed:\n" + r.stderr, file=sys.stderr)
            return 2
        snapshot = os.path.join(work, "snapshot")
        shutil.copytree(data, snapshot, symlinks=True)
        if any(not os.path.isfile(os.path.join(snapshot, n)) for n in os.listdir(snapshot)):
            print("crash_replay: the save folder holds more than files: %r" % os.listdir(snapshot), file=sys.stderr)
            return 2

        # The first start after the import: a purchase, some frames, the end of the script.
        trace = os.path.join(work, "trace.txt")
        # The opening is tapped through to its start button, as a player does.
        session = ("screen 640 1136\nseed 7\nstart\nframes 12\n" + "tap @scene.op_pop.op_mc\nframes 12\n" * 60 +
                   "tap @scene.op_pop.start_btn\nframes 20\ntap @scene.floorBtnArray0\nframes 2\n"
                   "tap @scene.floor_pop.buy_btn\nframes 12\nprint store urno\nframes 48\nprint store urno\n")
        r = run_script(a.urno, data, session, 120, trace=trace)
        if r is None or r.returncode != 0:
            print("crash_replay: the traced start failed:\n" + (r.stderr if r else "timeout"), file=sys.stderr)
            return 2
        seen = [x["data"].get("money") for x in stores(r.stdout) if "store" in x]
        if not seen or any(not isinstance(m, (int, float)) for m in seen):
            print("crash_replay: the traced start printed no gold: %r" % r.stdout[:500], file=sys.stderr)
            return 2
        bought = [x["data"].get("souchiNumArray") for x in stores(r.stdout) if "store" in x][0]
        if not isinstance(bought, list) or bought[0] <= IMPORTED_DEVICES[0]:
            print("crash_replay: the traced start bought nothing: %r" % bought, file=sys.stderr)
            return 2
        least = min([IMPORTED_MONEY] + seen)
        try:
            with open(os.path.join(data, "urno_before_import"), "rb") as f:
                slot = f.read()
        except FileNotFoundError:
            print("crash_replay: the traced start kept no slot of the save before the import", file=sys.stderr)
            return 2

        ops, skipped = folder_ops(parse_trace(trace), data, work)
        if skipped:
            print("crash_replay: the trace holds operations this tool does not model: %s" % sorted(skipped),
                  file=sys.stderr)
            return 2
        if a.unlink_reserve_first:
            gone = [op for op in ops if op[0] == "unlink" and op[1].startswith("urno_reserve")]
            ops = gone + [op for op in ops if op not in gone]
        kinds = {}
        for op in ops:
            kinds[op[0]] = kinds.get(op[0], 0) + 1

        model = Model(snapshot)
        tried = {"crash": 0, "power cut": 0}
        distinct = {}  # digest -> (files, first label)
        for k in range(len(ops) + 1):
            if k:
                model.apply(ops[k - 1])
            after = "before any operation" if k == 0 else "after op %d (%s)" % (k, describe(ops[k - 1]))
            for label, files in model.states():
                tried["crash" if label == "crash" else "power cut"] += 1
                h = digest(files)
                if h not in distinct:
                    distinct[h] = (files, (k, "%s, %s" % (after, label)))

        failures = []
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            futs = {pool.submit(check_state, a.urno, work, h, files, least, slot, a.timeout): label
                    for h, (files, label) in distinct.items()}
            for fut in concurrent.futures.as_completed(futs):
                why = fut.result()
                if why:
                    failures.append((futs[fut], why))

        print("traced start: devices %s and gold %.0f after the purchase, gold %.0f at its end" % (bought, seen[0], seen[-1]))
        print("operations on the save folder: %d (%s)" % (
            len(ops), ", ".join("%s %d" % (k, v) for k, v in sorted(kinds.items()))))
        print("states tried: %d crash, %d power cut; %d distinct folders started" % (
            tried["crash"], tried["power cut"], len(distinct)))
        for (k, label), why in sorted(failures):
            print("FAILED: %s: %s" % (label, why))
        print("failures: %d" % len(failures))
        if a.keep:
            print("work folder kept: %s" % work)
        return 0 if not failures else 1
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
