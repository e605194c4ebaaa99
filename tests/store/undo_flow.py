#!/usr/bin/env python3
"""The undo on the data screen, played: a farther game just imported, with an
older one in the slot (as the start that merges an import leaves it), then
「まえのデータにもどす」 twice.

    undo_flow.py URNO URNO-SAVE SAVES-DIR

Before any import the data screen has no undo button. With the slot the
button is there; its popup's もどす gives the game from before
the import back whole (the store's counter aside) and the game screen plays
it; the undo of the undo gives back exactly the game that was replaced; and
the next start loads that.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

urno, save, saves = sys.argv[1:4]
env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy")
work = tempfile.mkdtemp(prefix="urno-undo-")
data = os.path.join(work, "data")
failures = []

TO_DATA = ("screen 640 1136\nseed 7\nstart\nframes 12\ntap @scene.op_pop.skip_btn\ntap @scene.op_pop.start_btn\n"
           "frames 24\n"
           "tap @scene.menu_bar.data_btn\nframes 30\n")


def play(script):
    path = os.path.join(work, "script.txt")
    with open(path, "w") as f:
        f.write(script)
    r = subprocess.run([urno, "--script", path, "--headless", "--data", data], capture_output=True, text=True,
                       env=env, timeout=300)
    if r.returncode != 0:
        sys.exit("undo_flow: the game failed: " + r.stderr[-500:])
    return [json.loads(l) for l in r.stdout.splitlines()]


def tool(*args):
    r = subprocess.run([save, *args, "--data", data], capture_output=True, text=True, timeout=60)
    if r.returncode != 0:
        sys.exit("undo_flow: urno-save %s failed: %s" % (args[0], r.stderr))
    return r.stdout


def game(tree):
    return {k: v for k, v in tree.items() if k != "savelastIterator"}


def check(ok, what):
    if not ok:
        failures.append(what)


try:
    # An older game, played: its primary is the whole tree, as a slot holds it.
    tool("import", "urno", os.path.join(saves, "away.save.json"))
    out = play(TO_DATA + "print @scene\nprint @scene.undo_btn\nkill\n")
    check(out[-2].get("class") == "DataScene", "the data screen was not reached")
    check(out[-1].get("error") == "not found", "a data screen with no save from before an import shows the undo")
    check(not os.path.exists(os.path.join(data, "urno_before_import")), "an import over a fresh game kept a slot")
    older = json.loads(tool("export", "urno"))
    with open(os.path.join(data, "urno_prim"), "rb") as f:
        slot = f.read()
    # A farther game on a fresh folder, with the older one in the slot.
    shutil.rmtree(data)
    tool("import", "urno", os.path.join(saves, "endgame.save.json"))
    with open(os.path.join(data, "urno_before_import"), "wb") as f:
        f.write(slot)

    lines = play(
        TO_DATA + "print store urno\ntap @scene.undo_btn\nframes 2\ntap @scene.undo_pop.yes_btn\nprint store urno\n"
        "frames 30\nprint main\nprint @scene\ntap @scene.menu_bar.data_btn\nframes 30\nprint store urno\n"
        "tap @scene.undo_btn\nframes 2\ntap @scene.undo_pop.yes_btn\nprint store urno\nkill\n")
    s1, s2, s3, s4 = [l for l in lines if "store" in l]
    main = next(l for l in lines if "main" in l)
    scene = next(l for l in lines if l.get("path") == "@scene")
    check(all("error" not in l for l in lines if "undo" in l.get("path", "")), "the undo's button or popup is missing")
    check(s1["data"]["totalMakeMoney"] > 1e20, "the farther game was not the one played")
    check(game(s2["data"]) == game(older), "the undo did not give the game from before the import back whole")
    check(s2["data"]["savelastIterator"] > s1["data"]["savelastIterator"], "the store's counter went back")
    check(scene.get("class") == "GameScene", "the game did not go on on the game screen: %r" % scene.get("class"))
    check(older["money"] <= main["main"]["money"] < 1e20,
          "the running game does not play the older save: %r G" % main["main"]["money"])
    check(main["main"]["souchiNumArray"] == older["souchiNumArray"], "the running game's devices")
    check(game(s4["data"]) == game(s1["data"]), "the undo of the undo did not give the replaced game back exactly")
    (again,) = play("start\nprint store urno\nkill\n")
    check(game(again["data"]) == game(s4["data"]), "the next start did not load what the undo left")
finally:
    shutil.rmtree(work, ignore_errors=True)

for f in failures:
    print("FAILED: " + f)
print("undo flow: %d failures" % len(failures))
sys.exit(1 if failures else 0)
