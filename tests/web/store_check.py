#!/usr/bin/env python3
"""The save store of the browser build (its shared objects are files of
their own, not SQLite) against the desktop's, under node:

    store_check.py NATIVE_URNO WEB_URNO

1. A scripted session (taps, a device bought, several flushes) leaves the
   same two copies, counters and "next start loads" in both builds, as
   `urno-save dump` tells.
2. The web build's second copy damaged on disk: it reads as missing, the
   damaged file is kept aside, the next start loads the primary, and the
   game starts and saves again.
3. The primary removed too: the next start finds neither copy (the load-error
   dialog), as on the desktop.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

SESSION = ("screen 640 1136\nseed 7\nstart\nframes 20\n" + "tap 320 600\nframes 12\n" * 60 +
           "tap @scene.op_pop.start_btn\nframes 30\ntap @scene.tuto_pop.close_btn\nframes 5\n" +
           "tap @scene.chara_field.tap_mc\nframes 6\n" * 30 +
           "tap @scene.floorBtnArray0\nframes 2\ntap @scene.floor_pop.buy_btn\nframes 48\ndeactivate\nframes 2\n")
RESTART = "screen 640 1136\nseed 7\nstart\nframes 48\ndeactivate\nframes 2\n"


def run(urno, args, data):
    return subprocess.run([urno] + args + ["--data", data], capture_output=True, text=True, timeout=300)


def dump(urno, data):
    tool = os.path.join(os.path.dirname(urno), "urno-save")
    r = subprocess.run([tool, "dump", "urno", "--data", data], capture_output=True, text=True, timeout=120)
    if r.returncode != 0:
        raise SystemExit("urno-save dump failed: " + r.stderr)
    d = json.loads(r.stdout)
    d.pop("folder", None)
    return d


def main():
    native, web = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp(prefix="urno-store-check-")
    failures = []
    try:
        script = os.path.join(work, "session.txt")
        restart = os.path.join(work, "restart.txt")
        with open(script, "w") as f:
            f.write(SESSION)
        with open(restart, "w") as f:
            f.write(RESTART)
        dumps = {}
        for name, urno in (("native", native), ("web", web)):
            data = os.path.join(work, name)
            r = run(urno, ["--script", script, "--headless", "--setting", "domain=127.0.0.1:9",
                           "--setting", "push_domain=127.0.0.1:9"], data)
            if r.returncode != 0:
                raise SystemExit("%s run failed: %s" % (name, r.stderr))
            dumps[name] = dump(urno, data)
        if dumps["native"] != dumps["web"]:
            failures.append((1, "the two builds' saves differ:\nnative %s\nweb    %s" % (
                json.dumps(dumps["native"])[:800], json.dumps(dumps["web"])[:800])))
        d = dumps["web"]
        if not (d["primary"]["readable"] and d["secondary"]["readable"]):
            failures.append((1, "the web build did not keep both copies: " + json.dumps(d)[:400]))

        data = os.path.join(work, "web")
        store = os.path.join(data, "sharedobjects.sqlite")
        seco = os.path.join(store, "urno_seco".encode().hex() + ".so")
        with open(seco, "r+b") as f:
            f.seek(12)
            f.write(b"\xff" * 16)
        d = dump(web, data)
        if d["secondary"]["readable"] or d["next"] != "primary":
            failures.append((2, "a damaged second copy was not passed over: " + json.dumps(d)[:400]))
        # The dump only reads; the game's next start puts the damage aside.
        if os.path.exists(seco + ".corrupt"):
            failures.append((2, "the dump, which only reads, moved the damaged copy"))
        run(web, ["--script", restart, "--headless", "--setting", "domain=127.0.0.1:9",
                  "--setting", "push_domain=127.0.0.1:9"], data)
        if not os.path.exists(seco + ".corrupt"):
            failures.append((2, "the damaged second copy was not kept aside"))
        again = dump(web, data)
        if not again["secondary"]["readable"]:
            failures.append((2, "the next start did not write the second copy again: " + json.dumps(again)[:400]))

        os.remove(os.path.join(data, "urno_prim"))
        os.remove(seco)
        d = dump(web, data)
        if d["next"] != "none":
            failures.append((3, "with both copies gone the next start should find none: " + json.dumps(d)[:400]))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    for step, f in failures:
        print("FAILED (store, check %d): %s" % (step, f))
    failed = len({step for step, _ in failures})
    print("web store: %d passed, %d failed" % (3 - failed, failed))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
