#!/usr/bin/env python3
"""Kills the first start after an import at every file operation it makes.

    scripts/kill-import-start.py [--urno PATH] [--save PATH] [--syscalls a,b,...] [--jobs N]

A game is played and saved, then `urno-save import` leaves a reserve with a
gold balance the play never reaches. For each system call that changes the
save folder (unlink, rename, write, fsync and their relatives), the first
start after the import is run under strace, which kills it with SIGKILL at
the N-th such call, for N = 1, 2, ... until a start gets through without
reaching the N-th call. After every kill the next start must show the
imported gold, with no load-error dialog, and the slot that keeps the save
from before the import (urno_before_import) must hold it whole: right after
the kill when it is there, and after the next start always. Kills that fell
between the slot and the merge (the slot written, the reserve still there)
are counted; there must be some. The counts are printed; the exit status is
0 only when no start lost the import or the save before it.

One start, traced without a kill, counts each call first; the kills then
run in parallel, as many at once as the cores this process may use (--jobs),
and past the counted number one at a time until a start gets through. The
next start runs once per distinct folder that the kills leave (the same
bytes start the same way).
"""
import argparse
import concurrent.futures
import hashlib
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import threading

SYSCALLS = ["unlink", "unlinkat", "rename", "renameat", "renameat2", "write", "pwrite64", "writev",
            "fsync", "fdatasync", "ftruncate"]
IMPORTED = 987654


def run_script(urno, data, script, env, trace=None, when=None, count=None):
    path = data.rstrip("/") + ".script"
    with open(path, "w") as f:
        f.write(script)
    cmd = [urno, "--script", path, "--headless", "--data", data]
    if trace:
        cmd = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + trace,
               "-e", "inject=%s:signal=KILL:when=%d" % (trace, when)] + cmd
    elif count:
        cmd = ["strace", "-f", "-qq", "-c", "-U", "name,calls", "-o", count, "-e", "trace=" + ",".join(SYSCALLS)] + cmd
    try:
        return subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)
    finally:
        os.unlink(path)


def counted(path):
    """Calls per system call from strace -c."""
    out = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) == 2 and parts[1].isdigit():
                out[parts[0]] = int(parts[1])
    return out


def killed(r):
    return r.returncode in (-signal.SIGKILL, 128 + signal.SIGKILL)


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


SLOT = "urno_before_import"
CHECK = "start\nprint store urno\nkill\n"


def digest(folder):
    h = hashlib.sha256()
    for n in sorted(os.listdir(folder)):
        h.update(n.encode() + b"\0" + hashlib.sha256(read(os.path.join(folder, n)) or b"").digest())
    return h.hexdigest()


class Checked:
    """The next start's verdict per folder left by a kill: many kill points
    (a sanitizer's own writes to its pipes, above all) leave the same bytes,
    and the next start on the same bytes plays the same."""

    def __init__(self):
        self.lock = threading.Lock()
        self.done = {}  # digest -> threading.Event, and the verdict beside it
        self.verdict = {}
        self.starts = 0

    def get(self, key, check):
        with self.lock:
            ev = self.done.get(key)
            mine = ev is None
            if mine:
                ev = self.done[key] = threading.Event()
                self.starts += 1
        if mine:
            self.verdict[key] = check()
            ev.set()
        ev.wait()
        return self.verdict[key]


def next_start(a, env, run, slot):
    problems = []
    r = run_script(a.urno, run, CHECK, env)
    why = "exit status %d: %s" % (r.returncode, r.stderr.strip()[-300:])
    if r.returncode == 0 and r.stdout.strip():
        store = json.loads(r.stdout.splitlines()[0])
        money = store["data"].get("money")
        alert = store["fields"].get("ALERT_FLG")
        if not (isinstance(money, (int, float)) and money >= IMPORTED and alert == 0):
            problems.append("the next start shows gold %r, dialog %r" % (money, alert))
    else:
        problems.append("the next start failed: " + why)
    if read(os.path.join(run, SLOT)) != slot:
        problems.append("after the next start the slot is not the save from before the import")
    return problems


def kill_at(a, env, tmp, base, slot, checked, call, n):
    """Kills the start at the n-th call: None when it was not reached, else
    (between, problem or None)."""
    run = os.path.join(tmp, "run-%s-%d" % (call, n))
    shutil.copytree(base, run)
    try:
        r = run_script(a.urno, run, "start\nframes 30\n", env, trace=call, when=n)
        if not killed(r):
            return None
        problems = []
        left = read(os.path.join(run, SLOT))
        between = left is not None and os.path.exists(os.path.join(run, "urno_reserve1"))
        if left is not None and left != slot:
            problems.append("the slot left by the kill is not the save from before the import")
        problems += checked.get(digest(run), lambda: next_start(a, env, run, slot))
        return between, "; ".join(problems) or None
    finally:
        shutil.rmtree(run, ignore_errors=True)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--urno", default=os.path.join(root, "build/release/app/urno"))
    ap.add_argument("--save", default=os.path.join(root, "build/release/app/urno-save"))
    ap.add_argument("--syscalls", default=",".join(SYSCALLS))
    ap.add_argument("--max", type=int, default=5000, help="most kills per system call")
    ap.add_argument("--jobs", type=int, default=len(os.sched_getaffinity(0)), help="starts at once (default: the cores)")
    a = ap.parse_args()
    if not shutil.which("strace"):
        print("kill-import-start: strace is missing", file=sys.stderr)
        return 2
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    tmp = tempfile.mkdtemp(prefix="urno-kill-import-")
    try:
        base = os.path.join(tmp, "base")
        # A game played for a while: a few taps and purchases' worth of saves.
        r = run_script(a.urno, base, "seed 3\nstart\nframes 120\nkill\n", env)
        if r.returncode != 0:
            print("kill-import-start: the first play failed:\n" + r.stderr, file=sys.stderr)
            return 2
        imp = os.path.join(tmp, "import.json")
        with open(imp, "w") as f:
            json.dump({"money": IMPORTED}, f)
        r = subprocess.run([a.save, "--data", base, "import", "urno", imp], capture_output=True, text=True)
        if r.returncode != 0:
            print("kill-import-start: the import failed:\n" + r.stderr, file=sys.stderr)
            return 2
        # Without a kill, the start after the import shows the imported gold
        # and keeps the save from before it; it also counts the calls.
        run = os.path.join(tmp, "run")
        shutil.copytree(base, run)
        count = os.path.join(tmp, "count.txt")
        r = run_script(a.urno, run, "start\nframes 30\n", env, count=count)
        slot = read(os.path.join(run, SLOT))
        calls = counted(count) if r.returncode == 0 else {}
        r = run_script(a.urno, run, CHECK, env)
        plain = json.loads(r.stdout.splitlines()[0])["data"].get("money") if r.returncode == 0 else None
        if plain != IMPORTED or slot is None or read(os.path.join(run, SLOT)) != slot:
            print("kill-import-start: even an uncut start shows gold %r, not %d, or keeps no slot" % (plain, IMPORTED),
                  file=sys.stderr)
            return 2
        shutil.rmtree(run)

        names = a.syscalls.split(",")
        results = {c: {} for c in names}
        checked = Checked()  # call -> n -> None (not reached) or (between, problem)
        with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
            futs = {pool.submit(kill_at, a, env, tmp, base, slot, checked, c, n): (c, n)
                    for c in names for n in range(1, min(calls.get(c, 0), a.max) + 1)}
            for fut in concurrent.futures.as_completed(futs):
                c, n = futs[fut]
                results[c][n] = fut.result()
        # Past the count (a start that made more calls than the counted one),
        # on until a start gets through.
        for c in names:
            n = min(calls.get(c, 0), a.max)
            while n < a.max and (n == 0 or results[c].get(n) is not None):
                n += 1
                results[c][n] = kill_at(a, env, tmp, base, slot, checked, c, n)

        kills = failures = between = 0
        for c in names:
            killed_here = 0
            for n in sorted(results[c]):
                res = results[c][n]
                if res is None:
                    continue
                killed_here += 1
                between += 1 if res[0] else 0
                if res[1]:
                    failures += 1
                    print("LOST: killed at %s #%d: %s" % (c, n, res[1]))
            kills += killed_here
            print("%-10s %4d kills" % (c, killed_here))
        print("kills between the slot and the merge %d" % between)
        print("distinct folders left by the kills, each started once %d" % checked.starts)
        if between == 0:
            print("NO KILL fell between the slot and the merge")
            failures += 1
        print("kills %d, starts that lost the import or the save before it %d" % (kills, failures))
        return 0 if failures == 0 else 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
