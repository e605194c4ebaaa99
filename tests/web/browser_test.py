#!/usr/bin/env python3
"""The browser build in a real browser: Debian's chromium, headless, driven
through the DevTools protocol (python3-websocket), at a phone's viewport
(390 x 844, device scale 3, touch).

    browser_test.py BUILD_DIR [--screens DIR]

The play test: the page's progress bar (with --screens), sound started by
the first touch under the browser's own autoplay policy, the opening, the
tutorial's pot taps until gold arrives, a device bought, the shop and the data screen opened, the page reloaded with
the save kept, the page hidden and shown (the game pauses and resumes).
Screenshots of each step go to docs/screens/web-*.png (--screens).
BUILD_DIR is the test page (build/web-test), whose program has the hooks
the test inspects the game through. The page measured: tests/web/bench.py.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from pagetest import ROOT, Chromium, Failure, Firefox, Game, Served, WebKit  # noqa: E402

# What the page's sound output carries: an analyser on its node (made from
# outside the page), read every 20 ms; resolves to the loudest sample.
LISTEN = """new Promise(r => {
  const an = urnoAudio.ctx.createAnalyser();
  an.fftSize = 2048;
  urnoAudio.node.connect(an);
  const buf = new Float32Array(an.fftSize);
  let peak = 0, n = 0;
  const t = setInterval(() => {
    an.getFloatTimeDomainData(buf);
    for (const v of buf) peak = Math.max(peak, Math.abs(v));
    if (++n >= %d) { clearInterval(t); urnoAudio.node.disconnect(an); r(peak); }
  }, 20);
})"""


def sounds():
    with open(os.path.join(os.environ.get("URNO_ASSETS", ""), "sounds.json")) as f:
        return len(json.load(f))


def play(game):
    game.phone()
    if game.screens and game.b.can_throttle:
        # The progress bar of a first visit, over a slow link for the picture.
        game.b.network(latency=150, down=200000, up=100000)
        game.b.navigate(game.url)
        game.b.wait("(document.getElementById('progress') || {}).getAttribute &&"
                    " +document.getElementById('progress').getAttribute('aria-valuenow') >= 40", 60,
                    "the progress bar at 40 %")
        game.shot("loading")
        game.b.network()
        game.b.wait("globalThis.urnoHost && urnoHost.firstFrame > 0", 60, "the first frame")
    else:
        game.load()
    game.wait_frames(20)
    game.shot("opening")
    # Sound starts on the first touch, under the browser's own autoplay policy.
    contexts = "(globalThis.urnoTestContexts || [urnoAudio.ctx]).map(c => c.state)"
    if game.b.eval(contexts) != ["suspended"]:
        raise Failure("before any touch the page should have one suspended audio context: %s"
                      % game.b.eval(contexts))
    game.tap("@scene.op_pop.op_mc", 36)
    if game.b.sound_output:
        # Starting the output takes a moment more on a loaded machine (WebKit's
        # GStreamer, with other browsers' sound starting beside it).
        deadline = time.time() + 15
        while game.b.eval(contexts) != ["running"] and time.time() < deadline:
            time.sleep(0.1)
    states = game.b.eval(contexts)
    # (Where the driver has no script run before the page's, only the state is seen.)
    asked = game.b.eval("globalThis.urnoTestResumes || null")
    if asked is not None and not any(kind in ("pointerup", "touchend", "click", "keydown") and active is not False
               for kind, active in asked):
        raise Failure("the first touch did not ask for the sound inside its gesture: %s" % asked)
    if game.b.sound_output and states != ["running"]:
        raise Failure("the sound output does not run after the first touch: %s" % states)
    # The opening story: a press at each picture until its start button.
    for _ in range(80):
        if game.visible("@scene.op_pop.start_btn"):
            break
        if not game.inspect("@scene.op_pop"):
            break
        game.tap("@scene.op_pop.op_mc", 12)
    if game.inspect("@scene.op_pop.start_btn") and not game.b.sound_output:
        game.tap("@scene.op_pop.start_btn", 30)
    elif game.inspect("@scene.op_pop.start_btn"):
        # The opening's music has ended by its last page: the output is
        # quiet, and the start button's crash is heard.
        quiet = game.b.eval(LISTEN % 15)
        game.tap("@scene.op_pop.start_btn", 0)
        struck = game.b.eval(LISTEN % 25)
        print("web sound: %s output, peak %.3f before the start button, %.3f after"
              % ("worklet" if game.b.eval("urnoAudio.worklet") else "script processor", quiet, struck))
        if not (quiet < 0.01 and struck > 0.05):
            raise Failure("the start button's sound is not in the output: peak %.3f before, %.3f after"
                          % (quiet, struck))
        game.wait_frames(6)
    if game.inspect("@scene.tuto_pop.close_btn"):
        game.shot("tutorial")
        game.tap("@scene.tuto_pop.close_btn", 6)
    # The pot, until gold arrives, and on to the first device's 15 G.
    for _ in range(300):
        if game.main().get("money", 0) > 0:
            break
        game.tap("@scene.chara_field.tap_mc", 6)
    if not game.main().get("money", 0) > 0:
        raise Failure("no gold after tapping the pot: " + json.dumps(game.main()))
    game.shot("gold")
    # The tutorial's first stage ends at the tap that finds 15 G.
    for _ in range(300):
        m = game.main()
        if m.get("money", 0) >= 15 and m.get("tutoFlg") != 1:
            break
        game.tap("@scene.chara_field.tap_mc", 6)
    # A device on the first floor.
    game.tap("@scene.floorBtnArray0", 6)
    game.shot("floor")
    before = game.main().get("money", 0)
    game.tap("@scene.floor_pop.buy_btn", 12)
    after = game.main().get("money", 0)
    if not after < before:
        raise Failure("buying the device spent nothing: %s -> %s" % (before, after))
    if game.inspect("@scene.floor_pop.close_btn"):
        game.tap("@scene.floor_pop.close_btn", 6)
    # The tutorial's last page comes after 72 frames of play.
    deadline = time.time() + 20
    while game.main().get("tutoFlg", 0) < 4 and time.time() < deadline:
        game.wait_frames(6)
    game.tap("@scene.tuto_pop.close_btn", 6)
    if game.main().get("tutoFlg") != 5:
        raise Failure("the tutorial did not end: " + json.dumps(game.main().get("tutoFlg")))
    game.shot("game")
    # Sound: the scores asked for rendered by the page's synthesiser, none
    # kept as a file, and the output running since the first touch.
    game.b.wait("urnoScores.settled() && urnoScores.rendered >= %d" % (sounds() - 3), 60, "the sounds rendered")
    if game.b.eval("FS.analyzePath('/assets/sound').exists"):
        raise Failure("the page keeps its sounds as files")
    if game.b.sound_output:
        if game.b.eval("urnoAudio.ctx.state") != "running":
            raise Failure("the sound output does not run after a touch: " + game.b.eval("urnoAudio.ctx.state"))
        # The pot's strike in what the output plays (over the music, which the
        # output carries too).
        game.tap("@scene.chara_field.tap_mc", 0)
        struck = game.b.eval(LISTEN % 25)
        if not struck > 0.01:
            raise Failure("the sound output is silent after a strike of the pot: peak %.3f" % struck)
    if game.standin:
        # The footer banner: the stand-in's page in a frame over the canvas,
        # where the game draws the view's sheet.
        game.b.wait("Object.values(urnoWebViews.frames).some(f => f.style.display === 'block')", 20,
                    "a web view's frame over the canvas")
        game.shot("banner")
        # A press on the banner's link: the game's own link area takes it
        # (the frame takes no touches) and the game opens the address in a
        # new browser tab with window.open.
        game.b.eval("window.urnoOpened = []; window.open = function(u, t, f) {"
                    " window.urnoOpened.push([u, t, f]); return null; }; 1")
        game.tap("@stage.webViews.urno_fotter.link0", 12)
        opened = game.b.eval("window.urnoOpened")
        if not opened or opened[0][1:] != ["_blank", "noopener"]:
            raise Failure("the banner's link did not open a browser tab: %s" % json.dumps(opened))
    game.tap("@scene.menu_bar.shop_btn", 12)
    if (game.inspect("@scene") or {}).get("class") != "ShopScene":
        raise Failure("the shop did not open")
    game.shot("shop")
    game.tap("@scene.menu_bar.data_btn", 12)
    if (game.inspect("@scene") or {}).get("class") != "DataScene":
        raise Failure("the data screen did not open")
    game.shot("data")
    # The settings popup: 万進 chosen is written to the settings file in the
    # page's folder (kept over the reload below, beside the save).
    game.tap("@scene.settei_btn", 6)
    game.tap("@scene.settings_pop.man_btn", 3)
    if (game.inspect("@scene.settings_pop") or {}).get("fields", {}).get("numbers") != "man":
        raise Failure("the settings popup did not take 万進: %s" % json.dumps(game.inspect("@scene.settings_pop")))
    game.tap("@scene.settings_pop.close_btn", 3)
    game.tap("@scene.menu_bar.game_btn", 12)
    kept = game.main()
    # The save lasts a reload: the game saves on deactivation, which pagehide
    # brings, and the page writes the folder back to IndexedDB then.
    game.b.eval("new Promise(r => { const h = urnoHost; const n = h.synced || 0;"
                " window.dispatchEvent(new PageTransitionEvent('pagehide', {persisted: false}));"
                " const t = setInterval(() => { if ((h.synced || 0) > n && !h.syncing) { clearInterval(t); r(1); } }, 20); })")
    game.load(reload=True)
    game.wait_frames(30)
    back = game.main()
    for key in ("money",):
        if not back.get(key, 0) >= kept.get(key, 0) * 0.999 or back.get(key, 0) == 0:
            raise Failure("the save was not kept over a reload: %s before, %s after" % (kept.get(key), back.get(key)))
    if back.get("tutoFlg") != 5 or back.get("souchiNumArray", [0])[0] < 1:
        raise Failure("the save was not kept over a reload: tutorial %s, devices %s"
                      % (back.get("tutoFlg"), back.get("souchiNumArray")))
    settings = game.b.eval("FS.analyzePath('/data/urno/settings.txt').exists ?"
                           " FS.readFile('/data/urno/settings.txt', {encoding: 'utf8'}) : ''")
    if "numbers man\n" not in settings:
        raise Failure("the settings file was not kept over a reload: %r" % settings)
    # Every launch opens with the story; once the tutorial is done it has a skip button.
    game.shot("reloaded")
    # A second launch may bring the full-screen offer (a web view) first.
    if game.standin:
        deadline = time.time() + 10
        while time.time() < deadline and not game.visible("@main.ad_zengamen.ad_waku.close_btn"):
            game.wait_frames(6)
        if game.visible("@main.ad_zengamen.ad_waku.close_btn"):
            game.shot("offer")
            game.tap("@main.ad_zengamen.ad_waku.close_btn", 12)
    game.skip_opening()
    # Hidden and shown: the game pauses and resumes.
    game.b.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                " document.dispatchEvent(new Event('visibilitychange')); 1")
    if game.main().get("chudanFlg") != 1:
        raise Failure("hiding the page did not pause the game: " + json.dumps(game.main()))
    if game.b.sound_output:
        # A touch while paused (on the band above the game) does not start the sound.
        game.b.tap_at(195, 5)
        game.wait_frames(24)
        if game.b.eval("urnoAudio.ctx.state") == "running":
            raise Failure("a touch started the sound while the game was paused")
    game.b.eval("Object.defineProperty(document, 'hidden', {configurable: true, get: () => false});"
                " document.dispatchEvent(new Event('visibilitychange')); 1")
    game.wait_frames(12)
    if game.main().get("chudanFlg") != 0:
        raise Failure("showing the page did not resume the game: " + json.dumps(game.main()))
    if game.b.sound_output:
        game.b.wait("urnoAudio.ctx.state === 'running'", 5, "the sound again once the game resumed")
    game.shot("resumed")
    # A save carried out of the page and back in: the page's export is the
    # running store's tree; an import is taken in by the next start.
    exported = json.loads(game.b.eval("(() => { const p = Module._urno_save_export(); const s = UTF8ToString(p);"
                                      " Module._free(p); return s; })()"))
    if exported.get("tutoFlg") != 5:
        raise Failure("the exported save is not the game's: " + json.dumps(exported)[:300])
    exported["money"] = 123456789
    game.import_save(json.dumps(exported))
    game.load(reload=True)
    game.wait_frames(12)
    if game.standin and game.visible("@main.ad_zengamen.ad_waku.close_btn"):
        game.tap("@main.ad_zengamen.ad_waku.close_btn", 12)
    if not 123456789 <= game.main().get("money", 0) < 123456789 * 1.01:
        raise Failure("the imported save was not taken in: money %s" % game.main().get("money"))
    # Offline: the service worker serves the whole build from its cache.
    game.b.wait("navigator.serviceWorker.controller !== null", 20, "the service worker")
    if game.b.can_throttle:
        game.b.network(offline=True)
        game.load(reload=True)
        game.wait_frames(12)
        if not game.main().get("money", 0) >= 123456789:
            raise Failure("the game did not start offline with its save")
        game.shot("offline")
        game.b.network()
    # A new build on the server: its service worker replaces the old one and
    # its cache replaces the old cache.
    if game.served:
        sw = os.path.join(game.served, "sw.js")
        old = game.b.eval("caches.keys()")
        with open(sw) as f:
            text = f.read()
        with open(sw, "w") as f:
            f.write(text.replace("const BUILD = 'urno-", "const BUILD = 'urno-next-"))
        game.load(reload=True)
        game.b.wait("caches.keys().then(k => k.length === 1 && k[0].startsWith('urno-next-'))", 30,
                    "the new build's cache in place of %s" % old)
    errors = game.b.errors()
    if errors:
        raise Failure("the page threw: " + errors[0])


def compare_text(game, native_tool):
    """Every text of the library, laid out natively (SDL_ttf) and in the page
    (canvas): the same line breaks, widths, left edges and line tops within a pixel."""
    env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
    native = json.loads(subprocess.run([native_tool], check=True, capture_output=True, env=env).stdout)
    page = json.loads(game.b.eval("(() => { const r = Module._urno_page_text_layouts(); const s = UTF8ToString(r);"
                                  " Module._free(r); return s; })()"))
    key = lambda t: (t["clip"], t["text"], t["size"], t["width"])
    theirs = {key(t): t for t in page}
    worst, broken = 0, []
    for t in native:
        p = theirs.get(key(t))
        if p is None:
            broken.append("missing in the page: " + t["text"])
            continue
        if [l["text"] for l in t["lines"]] != [l["text"] for l in p["lines"]]:
            broken.append("%r breaks as %r natively, %r in the page" % (
                t["text"], [l["text"] for l in t["lines"]], [l["text"] for l in p["lines"]]))
            continue
        for a, b in zip(t["lines"], p["lines"]):
            d = max(abs(a["width"] - b["width"]), abs(a["x"] - b["x"]), abs(a["y"] - b["y"]))
            if d > 1:
                broken.append("%r: native line %r, page line %r" % (t["text"], a, b))
            worst = max(worst, d)
    print("web text: %d texts, %d break differently, widest difference %d px" % (len(native), len(broken), worst))
    if broken or worst > 1:
        raise Failure("text layout differs from the desktop: " + "; ".join(broken[:5]) +
                      (" (a width differs by %d px)" % worst if worst > 1 else ""))


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0])
    screens = None
    if "--screens" in args:
        screens = os.path.abspath(args[args.index("--screens") + 1])
    engine = args[args.index("--engine") + 1] if "--engine" in args else "chromium"
    if engine != "chromium" and not screens:
        # Each engine's pictures, to look at (the docs keep chromium's).
        screens = os.path.join(build + "-shots", engine)
    # The ad and push endpoints: the stand-in server, behind the page's own
    # server so the web views are same-origin.
    standin, standin_dir, serve_args = None, None, []
    if "--standin" in args:
        standin_dir = tempfile.mkdtemp(prefix="urno-standin-")
        started = subprocess.run(["sh", os.path.join(ROOT, "tools", "standin", "start.sh"),
                                  args[args.index("--standin") + 1], standin_dir, "600"],
                                 check=True, stdout=subprocess.PIPE, text=True).stdout.split()
        standin = int(started[0])
        serve_args = ["--standin", "127.0.0.1:" + started[1]]
    try:
        # The play test serves a copy of the build, as it plays a new build's arrival.
        with Served(build, *serve_args, copy=True) as server:
            url = server.url
            if standin:
                url += "?setting=domain=127.0.0.1:%d&setting=push_domain=127.0.0.1:%d" % (server.port, server.port)
            with {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[engine]() as browser:
                game = Game(browser, url, screens, server.folder)
                play(game)
                if "--native-text" in args:
                    compare_text(game, args[args.index("--native-text") + 1])
        print("web browser test: 1 passed, 0 failed")
    except Failure as e:
        print("web browser test FAILED: %s" % e)
        print("web browser test: 0 passed, 1 failed")
        return 1
    finally:
        if standin:
            os.kill(standin, signal.SIGTERM)
            shutil.rmtree(standin_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
