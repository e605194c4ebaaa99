#!/usr/bin/env python3
"""The page around the game as a phone player meets it, in Debian's chromium
(headless, DevTools protocol, 390 x 844 at device scale 3, touch):

- one game per browser: a second tab starts no game, writes nothing to the
  save and offers to take over; the take-over stops the first tab; a tab
  that waits gets the game when the holder closes. Once with Web Locks, once
  without them (the lease in IndexedDB).
- saves a player can trust: the store cleared under the running game is made
  again with everything the game holds; while the store refuses writes (no
  quota) a notice says so, and the save goes in once it takes them again.
- the phone's shape: the scale at phone sizes (smoothed at a broken factor,
  hard at a whole one, a whole-factor copy from 2 up), a phone held sideways
  (the turn picture; upright again, the canvas fits), the menu's size, the
  maskable icon inside the safe circle.

    phone_test.py BUILD_DIR [--screens DIR]
"""
import base64
import json
import os
import sys
import time

sys.dont_write_bytecode = True  # no cache files in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagetest  # noqa: E402
from pagetest import Chromium, Failure, Served  # noqa: E402

FIRST_FRAME = "globalThis.urnoHost && urnoHost.firstFrame > 0"
NO_LOCKS = "delete Navigator.prototype.locks;"


class Tab(pagetest.Tab):
    """One more page of the same browser, at a phone's shape; a page promise
    that never settles fails its step, not the run."""

    def __init__(self, browser, width=390, height=844, scale=3, sideways=False, script=None):
        super().__init__(browser, script=script, limit=15)
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        self.shape(width, height, scale, sideways)

    def shape(self, width, height, scale, sideways=False):
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": True,
                   "screenOrientation": {"type": "landscapePrimary" if sideways else "portraitPrimary",
                                         "angle": 90 if sideways else 0}})

    def go(self, url):
        self.page("Page.navigate", {"url": url})

    def tap(self, selector):
        x, y = self.eval("(() => { const r = document.querySelector(%s).getBoundingClientRect();"
                         " return [r.left + r.width / 2, r.top + r.height / 2]; })()" % json.dumps(selector))
        self.page("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        self.page("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})

    def shot(self, screens, name):
        if not screens:
            return
        data = self.page("Page.captureScreenshot", {"format": "png"})["data"]
        os.makedirs(screens, exist_ok=True)
        with open(os.path.join(screens, "web-%s.png" % name), "wb") as f:
            f.write(base64.b64decode(data))

    def errors(self):
        return [e for e in self.b.events
                if e.get("method") == "Runtime.exceptionThrown" and e.get("sessionId") == self.session]


# The save as IndexedDB holds it: {path: timestamp}, or {} when there is none.
SAVED = """new Promise(r => indexedDB.databases().then(dbs => {
  if (!dbs.some(d => d.name === '/data')) return r({});
  const q = indexedDB.open('/data');
  q.onsuccess = () => { const db = q.result;
    if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); return r({}); }
    const out = {}, c = db.transaction('FILE_DATA').objectStore('FILE_DATA').openCursor();
    c.onsuccess = () => { const k = c.result; if (!k) { db.close(); return r(out); }
      out[k.key] = k.value.timestamp instanceof Date ? k.value.timestamp.getTime() : k.value.timestamp; k.continue(); };
  };
  q.onerror = () => r({});
}))"""

# The private folder as the running game holds it: {path: mtime}.
HELD = """(() => { const out = {}, walk = p => FS.readdir(p).filter(n => n !== '.' && n !== '..').forEach(n => {
  const f = p + '/' + n, s = FS.stat(f); out[f] = s.mtime.getTime(); if (FS.isDir(s.mode)) walk(f); });
  walk('/data'); return out; })()"""


def started(tab):
    tab.wait(FIRST_FRAME, 60, "the first frame")
    # The game has written its save at least once.
    tab.wait("urnoTabs.writes > 0 && Object.keys(%s).length > 0" % HELD.replace("\n", " "), 30, "a first save")


def two_tabs(browser, url, screens, locks):
    mode = "locks" if locks else "lease"
    script = None if locks else NO_LOCKS
    first = Tab(browser, script=script)
    first.go(url)
    started(first)
    if first.eval("urnoTabs.mode") != mode:
        raise Failure("the first tab holds the save by %s, not %s" % (first.eval("urnoTabs.mode"), mode))
    second = Tab(browser, script=script)
    second.go(url)
    second.wait("globalThis.urnoTabs && urnoTabs.state === 'busy' && !!document.getElementById('tab-notice')", 20,
                "the second tab's notice (%s)" % mode)
    second.wait("urnoTabs.installed", 30, "the second tab's file system")
    time.sleep(1.5)
    if second.eval("!!globalThis.urnoHost") or first.eval("urnoTabs.state") != "owner":
        raise Failure("the second tab started a game beside the first (%s)" % mode)
    if second.eval("document.getElementById('tab-notice').textContent.indexOf(urnoTexts.busyTitle) < 0"):
        raise Failure("the second tab does not say the game is open in another tab")
    if mode == "locks":
        second.shot(screens, "second-tab")
    # The second tab writes nothing: its folder is empty, and a write of it
    # would have emptied the save.
    before = second.eval(SAVED)
    second.eval("new Promise(r => FS.syncfs(false, r))")
    after = second.eval(SAVED)
    if not before or set(after) != set(before) or second.eval("urnoTabs.writes") != 0:
        raise Failure("the second tab wrote the save: %d files before, %d after (%s)" % (len(before), len(after), mode))
    # Take-over: the first tab writes its last state, stops and says so; the
    # second reads that state and plays.
    second.tap("#tab-take-over")
    first.wait("urnoTabs.state === 'stopped' && !!document.getElementById('tab-notice')", 15,
               "the first tab to stop (%s)" % mode)
    second.wait(FIRST_FRAME, 60, "the game in the second tab after the take-over (%s)" % mode)
    if not second.eval("urnoTabs.owner"):
        raise Failure("the second tab plays without holding the save (%s)" % mode)
    if mode == "locks":
        first.shot(screens, "tab-stopped")
    held = first.eval(HELD)
    read = second.eval(HELD)
    if set(held) - set(read):
        raise Failure("the second tab did not read the first tab's save: %s missing" % sorted(set(held) - set(read)))
    writes = first.eval("urnoTabs.writes")
    first.eval("new Promise(r => FS.syncfs(false, r))")
    first.eval("Module._urno_host_visibility(1); Module._urno_host_visibility(0); 1")
    time.sleep(0.5)
    if first.eval("urnoTabs.writes") != writes:
        raise Failure("the stopped tab still writes (%s)" % mode)
    # A third tab waits; the holder closes; the third plays.
    third = Tab(browser, script=script)
    third.go(url)
    third.wait("globalThis.urnoTabs && urnoTabs.state === 'busy'", 20, "the third tab's notice")
    second.close()
    third.wait(FIRST_FRAME, 60, "the game in the waiting tab once the holder closed (%s)" % mode)
    for t in (first, third):
        if t.errors():
            raise Failure("the page threw: " + json.dumps(t.errors()[0])[:500])
    first.close()
    third.close()
    print("web tabs (%s): one game at a time, take-over, the waiting tab plays once the holder closes" % mode)


def cleared_store(browser, url, screens):
    tab = Tab(browser)
    tab.go(url)
    started(tab)
    origin = url.split("/?")[0].rstrip("/")
    held = tab.eval(HELD)
    tab.page("Storage.clearDataForOrigin", {"origin": origin, "storageTypes": "indexeddb"})
    # Everything the game holds is written into the store made again.
    tab.wait("Object.keys(%s).length === 0 || urnoTabs.recreated > 0" % HELD.replace("\n", " "), 10)
    tab.wait("(async () => { const s = await %s; return %s.every(k => k in s); })()"
             % (SAVED, json.dumps(sorted(held))), 20, "the cleared store written again")
    # A store the game cannot open (made over by a newer version of itself):
    # every save fails, the notice says so, and the saves are tried again
    # until the store is usable (here: deleted, so made again whole).
    tab.eval("new Promise(r => { const q = indexedDB.open('/data', 1000);"
             " q.onsuccess = () => { q.result.close(); r(1); }; q.onerror = () => r(0); q.onblocked = () => r(2); })")
    tab.eval("FS.writeFile('/data/urno/probe', new Uint8Array(100)); FS.syncfs(false, () => {}); 1")
    tab.wait("!!document.getElementById('save-notice') && urnoTabs.failures > 0", 20, "the notice that saving fails")
    time.sleep(1)
    tab.shot(screens, "save-failing")
    tab.eval("new Promise(r => { const q = indexedDB.deleteDatabase('/data'); q.onsuccess = q.onerror = q.onblocked = () => r(1); })")
    tab.wait("!document.getElementById('save-notice')", 20, "the save going in once the store takes it")
    saved = tab.eval(SAVED)
    held = tab.eval(HELD)
    if set(held) - set(saved):
        raise Failure("the retried save left out %s" % sorted(set(held) - set(saved)))
    tab.eval("FS.unlink('/data/urno/probe'); FS.syncfs(false, () => {}); 1")
    if tab.errors():
        raise Failure("the page threw: " + json.dumps(tab.errors()[0])[:500])
    tab.close()
    print("web storage: a cleared store made again whole, failing saves retried under a notice")


CANVAS = "(() => { const r = urnoHost.canvas.getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()"


def shape(browser, url, screens, build):
    # Phone sizes: the game fills the width; at a broken factor it is
    # smoothed (even strokes), at a whole one drawn hard, from 2 up through
    # the whole-factor copy.
    cases = [  # css w, h, scale, name, whole factor, smoothed, copy
        (390, 844, 3, "390x844", 1, True, False),
        (412, 915, 2.625, "412x915", 1, True, False),
        (320, 568, 2, None, 1, False, False),
        (412, 892, 3.5, None, 2, True, True),
    ]
    for w, h, s, name, factor, smooth, copy in cases:
        tab = Tab(browser, w, h, s)
        tab.go(url)
        tab.wait(FIRST_FRAME, 60, "the first frame at %dx%d" % (w, h))
        got = tab.eval("[urnoShape.factor, urnoShape.smooth, getComputedStyle(urnoHost.canvas).imageRendering,"
                       " !!document.getElementById('screen-view')]")
        want = [factor, smooth, "auto" if smooth else "pixelated", copy]
        if got != want:
            raise Failure("%dx%d at %s: factor, smoothing, rendering, copy %s, not %s" % (w, h, s, got, want))
        left, top, cw, ch = tab.eval(CANVAS)
        if abs(cw - w) > 1 and abs(ch - h) > 1:
            raise Failure("%dx%d: the canvas is %.1f x %.1f" % (w, h, cw, ch))
        if copy:
            # The copy shows what the game put, each pixel a whole square.
            time.sleep(1)
            bad = tab.eval("""(() => { const h = urnoHost, v = document.getElementById('screen-view');
              const a = h.canvas.getContext('2d').getImageData(0, 0, h.dw, h.dh).data;
              const c = document.createElement('canvas'); c.width = v.width; c.height = v.height;
              const g = c.getContext('2d'); g.drawImage(v, 0, 0); const b = g.getImageData(0, 0, v.width, v.height).data;
              const k = v.width / h.dw; let bad = 0;
              for (let y = 0; y < h.dh; y += 7) for (let x = 0; x < h.dw; x += 5)
                for (let i = 0; i < 3; ++i) if (a[(y * h.dw + x) * 4 + i] !== b[((y * k + k - 1) * v.width + x * k) * 4 + i]) bad++;
              return bad; })()""")
            if bad:
                raise Failure("the whole-factor copy differs from the game's canvas at %d samples" % bad)
        if name:
            time.sleep(1)
            tab.shot(screens, name)
        if name == "390x844":
            menu = tab.eval("(() => { const r = document.querySelector('#menu summary').getBoundingClientRect();"
                            " return [r.width, r.height]; })()")
            if min(menu) < 44:
                raise Failure("the menu button is %.0f x %.0f CSS px" % tuple(menu))
        tab.close()
    # Sideways: the turn picture and no game yet; upright, the game fills the
    # phone; sideways and back, it fits again.
    tab = Tab(browser, 844, 390, 3, sideways=True)
    tab.go(url)
    tab.wait("!!document.getElementById('turn-notice')", 20, "the turn picture")
    time.sleep(1.5)
    if tab.eval("!!globalThis.urnoHost"):
        raise Failure("the game started sideways")
    tab.shot(screens, "turn-phone")
    for turn in range(2):
        tab.shape(390, 844, 3)
        tab.wait(FIRST_FRAME + " && !document.getElementById('turn-notice')", 60, "the game upright")
        time.sleep(0.3)
        dims = tab.eval("[urnoHost.dw, urnoHost.dh]")
        left, top, cw, ch = tab.eval(CANVAS)
        if dims != [640, 1385] or abs(cw - 390) > 1 or abs(ch - 844) > 1.5:
            raise Failure("upright again (%d): the game is %s, its canvas %.1f x %.1f" % (turn, dims, cw, ch))
        tab.shape(844, 390, 3, sideways=True)
        tab.wait("!!document.getElementById('turn-notice')", 10, "the turn picture again")
    tab.close()
    # The maskable icon: everything but the plain ground inside the circle
    # of 40 % of its width, the ground opaque to the corners.
    outside = Tab(browser)
    outside.go(url + "icons/urno-maskable-512.png")
    bad = outside.wait("""(() => { const i = document.querySelector('img'); if (!i || !i.complete) return null;
      const c = document.createElement('canvas'); c.width = i.naturalWidth; c.height = i.naturalHeight;
      const g = c.getContext('2d'); g.drawImage(i, 0, 0); const d = g.getImageData(0, 0, c.width, c.height).data;
      const n = c.width, r = 0.4 * n, at = (x, y) => (y * n + x) * 4, ground = d.slice(0, 4).join();
      let bad = 0;
      for (let y = 0; y < n; ++y) for (let x = 0; x < n; ++x) {
        const p = d.slice(at(x, y), at(x, y) + 4);
        if (p[3] !== 255) bad++;
        else if (Math.hypot(x + 0.5 - n / 2, y + 0.5 - n / 2) > r && p.join() !== ground) bad++;
      }
      return [n, bad]; })()""", 20, "the maskable icon")
    if bad[0] != 512 or bad[1]:
        raise Failure("the maskable icon (%d px) has %d pixels outside the safe circle or not opaque" % tuple(bad))
    outside.close()
    print("web shape: even scaling at phone sizes, the turn picture, the fit when upright again, "
          "a 44 px menu, the maskable icon")


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0])
    screens = os.path.abspath(args[args.index("--screens") + 1]) if "--screens" in args else None
    failed = 0
    with Served(build, copy=True) as server:
        url = server.url
        for name, run in (("tabs with Web Locks", lambda b: two_tabs(b, url, screens, True)),
                          ("tabs with the lease", lambda b: two_tabs(b, url, screens, False)),
                          ("storage", lambda b: cleared_store(b, url, screens)),
                          ("shape", lambda b: shape(b, url, screens, build))):
            try:
                with Chromium() as browser:
                    run(browser)
            except Failure as e:
                failed += 1
                print("web phone test FAILED (%s): %s" % (name, e))
    print("web phone test: %d passed, %d failed" % (4 - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
