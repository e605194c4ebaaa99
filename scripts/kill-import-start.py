#!/usr/bin/env python3
"""Kills the first start after an import at every file operation it makes.

    scripts/kill-import-start.py [--urno PATH] [--save PATH] [--syscalls a,b,...]

A game is played and saved, then `urno-save import` leaves a reserve with a
gold balance the play never reaches. For each system call that changes the
save folder (unlink, rename, write, fsync and their relatives), the first
start after the import is run under strace, which kills it with SIGKILL at
the N-th such call, for N = 1, 2, ... until a start gets through without
reaching the N-th call. After every kill the next start must show the
imported gold, with no load-error dialog. The counts are printed; the exit
status is 0 only when no start lost the import.
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile

SYSCALLS = ["unlink", "unlinkat", "rename", "renameat", "renameat2", "write", "pwrite64", "writev",
            "fsync", "fdatasync", "ftruncate"]
IMPORTED = 987654


def run_script(urno, data, script, tmp, env, trace=None):
    path = os.path.join(tmp, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    cmd = [urno, "--script", path, "--headless", "--data", data]
    if trace:
        cmd = ["strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + trace,
               "-e", "inject=%s:signal=KILL:when=%d" % (trace, trace_n(trace))] + cmd
    return subprocess.run(cmd, capture_output=True, text=True, env=env, timeout=300)


_n = {}


def trace_n(call):
    return _n[call]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--urno", default=os.path.join(root, "build/release/app/urno"))
    ap.add_argument("--save", default=os.path.join(root, "build/release/app/urno-save"))
    ap.add_argument("--syscalls", default=",".join(SYSCALLS))
    ap.add_argument("--max", type=int, default=5000, help="most kills per system call")
    a = ap.parse_args()
    if not shutil.which("strace"):
        print("kill-import-start: strace is missing", file=sys.stderr)
        return 2
    env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
    tmp = tempfile.mkdtemp(prefix="urno-kill-import-")
    try:
        base = os.path.join(tmp, "base")
        # A game played for a while: a few taps and purchases' worth of saves.
        r = run_script(a.urno, base, "seed 3\nstart\nframes 120\nkill\n", tmp, env)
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
        check = "start\nprint store urno\nkill\n"
        # Without a kill, the start after the import shows the imported gold.
        run = os.path.join(tmp, "run")
        shutil.copytree(base, run)
        r = run_script(a.urno, run, check, tmp, env)
        plain = json.loads(r.stdout.splitlines()[0])["data"].get("money") if r.returncode == 0 else None
        if plain != IMPORTED:
            print("kill-import-start: even an uncut start shows gold %r, not %d" % (plain, IMPORTED), file=sys.stderr)
            return 2
        shutil.rmtree(run)

        kills = failures = 0
        for call in a.syscalls.split(","):
            n = 0
            killed_here = 0
            while n < a.max:
                n += 1
                _n[call] = n
                run = os.path.join(tmp, "run")
                shutil.rmtree(run, ignore_errors=True)
                shutil.copytree(base, run)
                r = run_script(a.urno, run, "start\nframes 30\n", tmp, env, trace=call)
                if r.returncode != -signal.SIGKILL and r.returncode != 128 + signal.SIGKILL:
                    break  # the start made fewer than n such calls
                killed_here += 1
                r = run_script(a.urno, run, check, tmp, env)
                ok = False
                why = "exit status %d: %s" % (r.returncode, r.stderr.strip()[-300:])
                if r.returncode == 0 and r.stdout.strip():
                    store = json.loads(r.stdout.splitlines()[0])
                    money = store["data"].get("money")
                    alert = store["fields"].get("ALERT_FLG")
                    ok = isinstance(money, (int, float)) and money >= IMPORTED and alert == 0
                    why = "gold %r, dialog %r" % (money, alert)
                if not ok:
                    failures += 1
                    print("LOST: killed at %s #%d: the next start shows %s" % (call, n, why))
            kills += killed_here
            print("%-10s %4d kills" % (call, killed_here))
        print("kills %d, starts that lost the import %d" % (kills, failures))
        return 0 if failures == 0 else 1
    finally:
        shutil.rmtree(tmp, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
