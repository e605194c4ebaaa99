#!/usr/bin/env python3
"""データ引き継ぎ in the page, in Debian's chromium (headless, its own
policies), against the real transfer service: the desktop build's urno-save
issues a code for a late-game save; the page, playing a young game, types
the code and the password on the popup's keys, sees both saves side by side
with the transferred one marked, takes it, and starts again (the page
reloads) on the transferred save.

    transfer_test.py BUILD_DIR NATIVE_BUILD [--screens DIR]

BUILD_DIR is the test page (build/web-test); NATIVE_BUILD has urno-save and
urno-transfer (build/test).
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from pagetest import ROOT, Chromium, Failure, Game, Served, stop, wait_until  # noqa: E402


def start_service(work, native):
    port_file = os.path.join(work, "port")
    proc = subprocess.Popen([os.path.join(native, "tools/transfer/urno-transfer"), "--sqlite",
                             os.path.join(work, "transfers.db"), "--port", "0", "--port-file", port_file],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return proc, int(wait_until(lambda: os.path.exists(port_file) and open(port_file).read().strip(), 10,
                                    "urno-transfer's port"))
    except Failure:
        stop(proc)
        raise


def issue_on_desktop(work, native, port):
    """A late-game save in a desktop folder, sent up by urno-save; its code."""
    tool = os.path.join(native, "app/urno-save")
    folder = os.path.join(work, "desktop")
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    subprocess.run([tool, "import", "urno", os.path.join(ROOT, "docs/screens/endgame.save.json"), "--data", folder],
                   check=True, capture_output=True, env=env)
    r = subprocess.run([tool, "transfer", "issue", "urno", "--password", "2468", "--data", folder, "--setting",
                        "transfer_host=127.0.0.1:%d" % port], capture_output=True, text=True, env=env)
    m = re.search(r"code: ([0-9A-Z]{4}-[0-9A-Z]{4}-[0-9A-Z]{4})", r.stdout)
    if r.returncode != 0 or not m:
        raise Failure("urno-save transfer issue: %s %s" % (r.stdout, r.stderr))
    return m.group(1).replace("-", "")


def pop(game, name=""):
    return game.inspect("@scene.transfer_pop" + (".page." + name if name else "")) or {}


def run(game, code):
    game.phone()
    game.load()
    game.wait_frames(12)
    # A young game of the page's own, brought in by the page's import.
    with open(os.path.join(ROOT, "docs/screens/transfer.save.json")) as f:
        game.restart_with(f.read())
    game.tap("@scene.menu_bar.data_btn", 24)
    game.tap("@scene.transfer_btn", 6)
    if pop(game).get("fields", {}).get("stat") != 1:
        raise Failure("the data screen's button did not open the popup: %s" % pop(game))
    game.tap("@scene.transfer_pop.page.enter_btn", 6)
    for c in code:
        game.tap("@scene.transfer_pop.page.key_" + c, 1)
    game.tap("@scene.transfer_pop.page.ok_btn", 6)
    for c in "2468":
        game.tap("@scene.transfer_pop.page.key_" + c, 1)
    game.tap("@scene.transfer_pop.page.ok_btn", 2)
    wait_until(lambda: pop(game).get("fields", {}).get("stat") not in (None, 7), 30, "the service's answer")
    fields = pop(game).get("fields", {})
    if fields.get("stat") != 8:
        raise Failure("the claim did not bring the compare view: %s" % fields)
    if fields.get("farther") != 1:
        raise Failure("the transferred save is not marked as the farther: %s" % fields)
    theirs = pop(game, "theirs_1").get("text")
    mine = pop(game, "mine_1").get("text")
    if theirs != "18,087個" or mine != "23個":
        raise Failure("the devices side by side: %s | %s" % (mine, theirs))
    mark = pop(game, "farther_mark")
    if not mark or mark.get("bounds", [0])[0] < 320:
        raise Failure("the mark does not stand over the transferred save: %s" % mark)
    game.shot("transfer-compare")
    # Taken: the page starts again on the transferred save.
    game.tap("@scene.transfer_pop.page.ok_btn", 2)
    wait_until(lambda: pop(game).get("fields", {}).get("stat") not in (None, 11), 30, "the service's confirm")
    if pop(game).get("fields", {}).get("stat") != 9:
        raise Failure("the save was not taken: %s" % pop(game).get("fields"))
    before = game.b.eval("performance.timeOrigin")
    game.tap("@scene.transfer_pop.page.ok_btn", 0)
    game.b.wait("performance.timeOrigin !== %r && globalThis.urnoHost && urnoHost.firstFrame > 0" % before, 60,
                "the page started again")
    game.wait_frames(12)
    main = game.main()
    if main.get("souchiNumArray", [0])[-1] != 87 or main.get("floorOpenFlgArray", [0])[-1] != 1:
        raise Failure("the page did not start on the transferred save: %s" % main.get("souchiNumArray"))
    errors = game.b.errors()
    if errors:
        raise Failure("the page threw: " + errors[0])


def main():
    args = sys.argv[1:]
    build, native = os.path.abspath(args[0]), os.path.abspath(args[1])
    screens = os.path.abspath(args[args.index("--screens") + 1]) if "--screens" in args else None
    work = tempfile.mkdtemp(prefix="urno-web-transfer-")
    service, port = start_service(work, native)
    try:
        code = issue_on_desktop(work, native, port)
        with Served(build) as server, Chromium() as browser:
            run(Game(browser, server.url + "?setting=transfer_host=127.0.0.1:%d" % port, screens), code)
        print("web transfer test: 1 passed, 0 failed")
        return 0
    except Failure as e:
        print("web transfer test FAILED: %s" % e)
        print("web transfer test: 0 passed, 1 failed")
        return 1
    finally:
        stop(service)
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
