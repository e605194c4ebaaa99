#!/usr/bin/env python3
"""「まえのデータにもどす」 in the page (Debian's chromium, headless): a game
imported through the page's save menu, a farther one imported over it, then
the undo on the data screen; the game goes on from the older save, and a
reload keeps it.

    undo_page.py BUILD_DIR SAVES_DIR
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pagetest import Chromium, Failure, Game, Served  # noqa: E402


def main():
    build, saves = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    try:
        with Served(build) as server, Chromium() as browser:
            game = Game(browser, server.url, None)
            game.phone()
            game.load()

            def imported(name):
                with open(os.path.join(saves, name)) as f:
                    game.restart_with(f.read())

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


if __name__ == "__main__":
    sys.exit(main())
