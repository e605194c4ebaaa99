#!/usr/bin/env python3
"""Playing without strain in chromium (the test page, build/web-test):

    comfort_test.py BUILD_DIR

- a finger held on the pot strikes five times a second, and lifting stops it;
- the screen reader's live region reads the gold, the rate and the away
  banner, politely and not on every frame, and the canvas is labelled
  (both read from chromium's accessibility tree through the DevTools protocol);
- with the notification permission granted (as a player grants it), the
  fever notice comes from the service worker after the page is hidden.
"""
import json
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pagetest import ROOT, Chromium, Failure, Game, Served  # noqa: E402


def ax_nodes(b):
    b.page("Accessibility.enable")
    return b.page("Accessibility.getFullAXTree")["nodes"]


def ax_value(node, key):
    return (node.get(key) or {}).get("value")


def play(game, failed):
    """The checks in turn; each that fails adds to FAILED, and the rest go on."""
    browser, url = game.b, game.url
    game.phone()
    game.load()
    # A game well under way, away for a while (the banner), whose fever
    # comes ready 45 s from now; the player asked for fever notices.
    with open(os.path.join(ROOT, "tests", "scenarios", "game", "away_banner.save.json")) as f:
        save = json.load(f)
    now = browser.eval("Date.now()")
    save["lastFeverTime"] = now - 40 * 60000 + 45000
    save["lastAppData"] = int(now / 1000) - 600
    game.import_save(json.dumps(save))
    browser.eval("FS.writeFile('/data/urno/settings.txt', 'notify_fever 1\\nquiet_start 12:00\\nquiet_end 12:00\\n');"
                 " Module._urno_host_sync_again(); 1")
    time.sleep(1.5)
    browser.call("Browser.grantPermissions", {"origin": url.rstrip("/"), "permissions": ["notifications"]})
    game.load(reload=True)
    game.skip_opening()
    browser.wait("navigator.serviceWorker.controller !== null || navigator.serviceWorker.ready.then(() => true)",
                 30, "the service worker")

    # The live region: what changes, and how often.
    browser.eval("window.urnoSaid = []; new MutationObserver(() => urnoSaid.push("
                 "[performance.now(), document.getElementById('reader').textContent]))"
                 ".observe(document.getElementById('reader'), {childList: true, characterData: true, subtree: true}); 1")
    time.sleep(12)
    said = browser.eval("urnoSaid")
    if os.environ.get("URNO_COMFORT_SHOT"):
        with open(os.environ["URNO_COMFORT_SHOT"], "wb") as f:
            f.write(browser.screenshot())
        m = game.main()
        print("debug:", {k: m.get(k) for k in ("tapCount", "money", "tutoFlg", "gameStartFlg", "culcFlg")},
              game.inspect("@scene.op_pop"), browser.eval("document.getElementById('reader').outerHTML"),
              browser.eval("typeof urnoReader"))
    if not said or not said[-1][1].startswith("所持金 "):
        failed.append("the live region never read the gold: %s" % said)
    gaps = [b[0] - a[0] for a, b in zip(said, said[1:])]
    if any(g < 4900 for g in gaps) or len(said) > 3:
        failed.append("the live region spoke too often: %s" % said)
    if not any("G" in s[1] and "、" in s[1] for s in said):
        failed.append("the live region did not read the rate: %s" % said)
    if not any("分" in s[1] or "秒" in s[1] for s in said):
        failed.append("the live region did not read the away banner: %s" % said)
    nodes = ax_nodes(browser)
    live = [n for n in nodes if ax_value(n, "role") == "status"]
    canvas = [n for n in nodes if ax_value(n, "role") in ("image", "img") and "ゲーム画面" in (ax_value(n, "name") or "")]
    texts = [ax_value(n, "name") or "" for n in nodes]
    if not live or not any(t.startswith("所持金 ") for t in texts):
        failed.append("no live region with the gold in the accessibility tree")
    elif not any(p.get("name") == "live" and ax_value(p, "value") == "polite" for p in live[0].get("properties", [])):
        failed.append("the live region is not polite: %s" % live[0].get("properties"))
    if not canvas:
        failed.append("the canvas has no label in the accessibility tree")
    print("live region said: %s" % [s[1] for s in said])

    # Hold to tap: a finger held on the pot for two seconds.
    obj = game.inspect("@scene.chara_field.tap_mc")
    x, y = game.css_point(*obj["screen"])
    before = game.main()["tapCount"]
    browser.page("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
    time.sleep(2)
    held = game.main()["tapCount"] - before
    browser.page("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})
    lifted = game.main()["tapCount"]
    time.sleep(1)
    after = game.main()["tapCount"]
    print("held 2 s: %d strikes; after lifting: %d more" % (held, after - lifted))
    # Five a second after the press's own, less the frames a broken pot
    # lies down (no strike lands on one, held or tapped); never faster.
    if not 5 <= held <= 11:
        failed.append("a held finger struck %d times in 2 s (5 to 11 wanted)" % held)
    if after != lifted:
        failed.append("strikes went on after lifting (%d)" % (after - lifted))

    # The page hidden: the fever notice comes while it is away.
    if browser.eval("navigator.serviceWorker.ready.then(r => r.getNotifications()).then(n => n.length)") != 0:
        failed.append("a notice was shown while the page was in front")
    browser.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                 " document.dispatchEvent(new Event('visibilitychange')); 1")
    t0 = time.time()
    try:
        shown = browser.wait("navigator.serviceWorker.ready.then(r => r.getNotifications())"
                             ".then(n => n.length ? n.map(x => [x.title, x.body, x.tag]) : null)", 70, "the notice")
        print("shown %.0f s after hiding: %s" % (time.time() - t0, shown))
        if shown[0][0] != "フィーバータイムが できるよ！" or shown[0][2] != "urno-fever":
            failed.append("not the fever notice: %s" % shown)
    except Failure as e:
        failed.append(str(e))
    failed += browser.errors()


def main():
    build = os.path.abspath(sys.argv[1])
    failed = []
    try:
        with Served(build, copy=True) as server, Chromium() as browser:
            play(Game(browser, server.url, None), failed)
    except Failure as e:
        failed.append(str(e))
    for f in failed:
        print("web comfort test FAILED: %s" % f)
    print("web comfort test: %s" % ("passed" if not failed else "failed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
