#!/usr/bin/env python3
"""「まえのデータにもどす」 in the page (Debian's chromium, headless): a game
imported through the page's save menu, a farther one imported over it, then
the undo on the data screen; the game goes on from the older save, and a
reload keeps it.

    undo_page.py BUILD_DIR SAVES_DIR
"""
import json
import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from browser_test import Chromium, Failure, Game  # noqa: E402

IMPORT = """new Promise(done => { const t = %s; const n = lengthBytesUTF8(t) + 1, p = Module._malloc(n);
  stringToUTF8(t, p, n); const r = Module._urno_save_import(p); Module._free(p);
  FS.syncfs(false, () => done(r)); })"""


def main():
    build, saves = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "serve.py"),
                               build, "0"], stdout=subprocess.PIPE)
    port = int(server.stdout.readline())
    browser = None
    try:
        browser = Chromium()
        game = Game(browser, "http://127.0.0.1:%d/" % port, None)
        game.phone()
        game.load()

        def imported(name):
            with open(os.path.join(saves, name)) as f:
                text = f.read()
            if browser.eval(IMPORT % json.dumps(text)) != 0:
                raise Failure("the page's import of %s failed" % name)
            game.load(reload=True)
            game.wait_frames(12)
            game.tap("@scene.op_pop.skip_btn", 2)
            game.tap("@scene.op_pop.start_btn", 24)

        imported("away.save.json")
        older = game.main().get("money")
        imported("endgame.save.json")
        if not game.main().get("money", 0) > 1e20:
            raise Failure("the farther game was not taken in")
        game.tap("@scene.menu_bar.data_btn", 24)
        if not game.visible("@scene.undo_btn"):
            raise Failure("the data screen shows no 「まえのデータにもどす」 after an import")
        game.tap("@scene.undo_btn", 4)
        game.tap("@scene.undo_pop.yes_btn", 24)
        money = game.main().get("money")
        scene = (game.inspect("@scene") or {}).get("class")
        if not (older <= money < 1e20) or scene != "GameScene":
            raise Failure("after the undo: %r G on %r (the older game had %r G)" % (money, scene, older))
        time.sleep(1)  # the folder goes to IndexedDB after the frame
        game.load(reload=True)
        game.wait_frames(12)
        back = game.main().get("money")
        if not (older <= back < 1e20):
            raise Failure("the undo did not last a reload: %r G" % back)
        print("web undo: the older game back (%.0f G), kept over a reload (%.0f G)" % (money, back))
        return 0
    except Failure as e:
        print("web undo FAILED: %s" % e)
        return 1
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()


if __name__ == "__main__":
    sys.exit(main())
