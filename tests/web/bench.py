#!/usr/bin/env python3
"""The browser build measured from outside, as a phone player meets it:
Debian's chromium, headless, 390 x 844 at device scale 3, touch, the
browser's own autoplay policy; each figure from a fresh browser profile.

    bench.py BUILD_DIR [--native-bench TOOL] [--only NAME,...]

Prints one JSON object:
  first_visit_bytes     every byte the server sent for a first visit (25 s,
                        the service worker's fetches too), counted at a proxy
  first_frame_slow_ms   the first frame on a 1.6 Mbit/s, 150 ms link (one
                        shared link, throttled at a proxy)
  rest / busy           script and task time per wall second on the game's
                        opening screen at rest and under taps, against an
                        empty page that puts a 750 x 1334 canvas 24 times a
                        second, in the same minute (and their ratio)
  frame_ms              the real requestAnimationFrame callback of the game:
                        median and 95th percentile, against the release
                        native frame (--native-bench)
  renderer_pss_mb       PSS of the renderer processes that can hold the page
                        (all but the browser's own interface) after 25 s; the
                        page is the browser's first, with no blank page of
                        the bench's beside it in a renderer of its own
  all_renderers_pss_mb  PSS of every renderer process of the browser then,
                        its interface's too (headless chromium keeps a renderer
                        for its address bar's popup: some 80 MB that no page
                        can change)
  renderer_anon_mb      their anonymous memory alone: the page's own, which
                        no other process shares (the PSS of the program's
                        pages falls as more chromiums run on the machine)
  empty_renderer_pss_mb the page renderers' PSS for the empty canvas page
                        (and empty_renderer_anon_mb)
  wasm_heap_mb          the game's WebAssembly memory then
  longest_frame_ms      the longest gap between frames in the first 8 s after
                        the first frame, at 1x and 6x CPU throttling
Timings on a shared machine are only good as ratios within one run.
"""
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

sys.dont_write_bytecode = True  # no cache files in the tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pagetest  # noqa: E402
from pagetest import Failure, Served  # noqa: E402
FIRST_FRAME = "globalThis.urnoHost && urnoHost.firstFrame > 0"

# Before the page's scripts: every requestAnimationFrame callback timed, and
# the beats of the display recorded by a probe of our own.
PROBE = r"""
(() => {
  const m = window.__bench = {beats: [], cost: []};
  const rAF = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = function(cb) {
    return rAF(function(ts) {
      const t0 = performance.now();
      try { cb(ts); } finally { m.cost.push(performance.now() - t0); }
    });
  };
  function beat(ts) { m.beats.push(ts); rAF(beat); }
  rAF(beat);
})();
"""

EMPTY_PAGE = """<!doctype html><html><body style="margin:0;background:#000">
<canvas id="c" width="750" height="1334" style="width:100vw;height:100vh"></canvas><script>
const c = document.getElementById('c'), g = c.getContext('2d', {alpha: false});
const img = g.createImageData(750, 1334); let next = 0;
function frame(ts) { if (ts >= next) { next = ts + 1000 / 24; img.data[0] = (img.data[0] + 1) & 255; g.putImageData(img, 0, 0); }
  requestAnimationFrame(frame); }
requestAnimationFrame(frame);
</script></body></html>"""


class Tab(pagetest.Tab):
    """A phone's page of a bench browser, its frames timed by the probe."""

    def __init__(self, browser, target=None):
        super().__init__(browser, target, PROBE)
        self.page("Performance.enable")
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def wait(self, expr, timeout=60, what=None):
        return super().wait(expr, timeout, what)

    def metrics(self):
        return {m["name"]: m["value"] for m in self.page("Performance.getMetrics")["metrics"]}

    def tap(self, x, y):
        self.page("Input.dispatchTouchEvent", {"type": "touchStart", "touchPoints": [{"x": x, "y": y, "id": 1}]})
        self.page("Input.dispatchTouchEvent", {"type": "touchEnd", "touchPoints": []})


def Browser():
    """A chromium whose one page (the one it opens with: no other page of
    the bench's in the memory measured) is a bench Tab."""
    return pagetest.Chromium(tab=Tab)


class Proxy:
    """A reverse proxy in front of the server that counts every byte the
    server sends (headers too, compressed as the server chose) and, when
    given a rate, plays one shared link: every connection's bytes wait their
    turn on it, each way after half the round trip."""

    def __init__(self, port, rate_bps=0, rtt_ms=0):
        self.port, self.rate, self.delay = port, rate_bps / 8.0, rtt_ms / 2000.0
        self.sent = 0
        self.free_at = 0.0
        self.lock = threading.Lock()
        self.sock = socket.socket()
        self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.sock.bind(("127.0.0.1", 0))
        self.sock.listen(64)
        self.listen_port = self.sock.getsockname()[1]
        self.open = True
        threading.Thread(target=self.accept, daemon=True).start()

    def accept(self):
        while self.open:
            try:
                client, _ = self.sock.accept()
            except OSError:
                return
            server = socket.create_connection(("127.0.0.1", self.port))
            threading.Thread(target=self.pipe, args=(client, server, False), daemon=True).start()
            threading.Thread(target=self.pipe, args=(server, client, True), daemon=True).start()

    def pipe(self, src, dst, counted):
        try:
            while True:
                data = src.recv(16384)
                if not data:
                    break
                if self.rate:
                    with self.lock:
                        start = max(time.time(), self.free_at)
                        self.free_at = start + (len(data) / self.rate if counted else 0)
                        due = self.free_at + self.delay
                    time.sleep(max(0.0, due - time.time()))
                if counted:
                    with self.lock:
                        self.sent += len(data)
                dst.sendall(data)
        except OSError:
            pass
        finally:
            for x in (src, dst):
                try:
                    x.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass

    def close(self):
        self.open = False
        self.sock.close()


def first_visit(port):
    """Bytes the server sends for one first visit (fresh profile, 25 s)."""
    proxy = Proxy(port)
    b = Browser()
    try:
        t = b.tab
        t.page("Page.navigate", {"url": "http://127.0.0.1:%d/" % proxy.listen_port})
        t.wait(FIRST_FRAME)
        time.sleep(25)
        return proxy.sent
    finally:
        b.close()
        proxy.close()


def first_frame_slow(port):
    """The first frame on a 1.6 Mbit/s link with 150 ms round trips, ms after the navigation."""
    proxy = Proxy(port, 1.6e6, 150)
    b = Browser()
    try:
        t = b.tab
        t0 = time.time()
        t.page("Page.navigate", {"url": "http://127.0.0.1:%d/" % proxy.listen_port})
        t.wait(FIRST_FRAME, 180)
        return round((time.time() - t0) * 1000)
    finally:
        b.close()
        proxy.close()


def script_time(url, empty_url, seconds, taps):
    """Script and task time per wall second, the game (at rest on its opening,
    or tapped 4 times a second) and the empty canvas page side by side."""
    game_b, empty_b = Browser(), Browser()
    try:
        game, empty = game_b.tab, empty_b.tab
        game.page("Page.navigate", {"url": url})
        empty.page("Page.navigate", {"url": empty_url})
        game.wait(FIRST_FRAME)
        time.sleep(5)
        before = [game.metrics(), empty.metrics()]
        t0 = time.time()
        while time.time() - t0 < seconds:
            if taps:
                game.tap(195, 560)
                time.sleep(0.25)
            else:
                time.sleep(1)
        after = [game.metrics(), empty.metrics()]
        wall = time.time() - t0
        out = {}
        for name, a, z in (("game", before[0], after[0]), ("empty", before[1], after[1])):
            out[name] = {"script_pct": round(100 * (z["ScriptDuration"] - a["ScriptDuration"]) / wall, 2),
                         "task_pct": round(100 * (z["TaskDuration"] - a["TaskDuration"]) / wall, 2)}
        out["script_ratio"] = round(out["game"]["script_pct"] / max(out["empty"]["script_pct"], 1e-6), 2)
        out["task_ratio"] = round(out["game"]["task_pct"] / max(out["empty"]["task_pct"], 1e-6), 2)
        return out
    finally:
        game_b.close()
        empty_b.close()


def frame_cost(url):
    """The game's own requestAnimationFrame callback, as the browser runs it:
    the frames that drew, median and 95th percentile over 10 s of the busiest
    game screen (the test page's bench fill), and the device size."""
    b = Browser()
    try:
        t = b.tab
        t.page("Page.navigate", {"url": url})
        t.wait(FIRST_FRAME)
        t.eval("Module._urno_bench_fill(); 1")
        time.sleep(2)
        t.eval("__bench.cost.length = 0; 1")
        time.sleep(10)
        cost = t.eval("__bench.cost")
        dims = t.eval("[urnoHost.dw, urnoHost.dh]")
        # Beats where the game drew nothing (its 24 a second under the display's 60) cost next to nothing.
        drawn = sorted(c for c in cost if c > 0.2) or [0]
        return {"device": dims, "median_ms": round(statistics.median(drawn), 3),
                "p95_ms": round(drawn[int(len(drawn) * 0.95)], 3), "frames": len(drawn)}
    finally:
        b.close()


def longest_frame(url, throttle):
    """The longest gap between the display's frames in the first 8 s after the game's first frame."""
    b = Browser()
    try:
        t = b.tab
        if throttle > 1:
            t.page("Emulation.setCPUThrottlingRate", {"rate": throttle})
        t.page("Page.navigate", {"url": url})
        t.wait(FIRST_FRAME, 120 if throttle > 1 else 60)
        time.sleep(8.5)
        return round(t.eval("(() => { const f = urnoHost.firstFrame, b = __bench.beats.filter(x => x >= f - 1 && x <= f + 8000);"
                            " let g = 0; for (let i = 1; i < b.length; ++i) g = Math.max(g, b[i] - b[i - 1]); return g; })()"), 1)
    finally:
        b.close()


def memory(url, game=True):
    """Renderer PSS and the wasm heap 25 s after the load, at the opening
    (for the empty canvas page, its PSS alone)."""
    b = Browser()
    try:
        t = b.tab
        t.page("Page.navigate", {"url": url})
        if game:
            t.wait(FIRST_FRAME)
        time.sleep(25)
        heap = t.eval("HEAP8.length") if game else 0
        return (round(b.renderer_pss_kb(True) / 1024, 1), round(b.renderer_pss_kb() / 1024, 1),
                round(heap / 1048576, 1), round(b.renderer_pss_kb(True, "Pss_Anon:") / 1024, 1))
    finally:
        b.close()


def main():
    args = sys.argv[1:]
    build = os.path.abspath(args[0])
    test_build = os.path.abspath(args[args.index("--test-page") + 1]) if "--test-page" in args else None
    native = args[args.index("--native-bench") + 1] if "--native-bench" in args else None
    only = set(args[args.index("--only") + 1].split(",")) if "--only" in args else None
    seconds = float(args[args.index("--seconds") + 1]) if "--seconds" in args else 60
    want = lambda name: not only or name in only
    empty_dir = tempfile.mkdtemp(prefix="urno-bench-empty-")
    with open(os.path.join(empty_dir, "index.html"), "w") as f:
        f.write(EMPTY_PAGE)
    servers = [Served(build), Served(empty_dir)]
    if test_build:
        servers.append(Served(test_build))
    port, empty_port = servers[0].port, servers[1].port
    url = "http://127.0.0.1:%d/" % port
    result = {}
    try:
        if want("visit"):
            result["first_visit_bytes"] = first_visit(port)
        if want("slow"):
            result["first_frame_slow_ms"] = first_frame_slow(port)
        if want("rest"):
            result["rest"] = script_time(url, "http://127.0.0.1:%d/" % empty_port, seconds, False)
        if want("busy"):
            result["busy"] = script_time(url, "http://127.0.0.1:%d/" % empty_port, seconds, True)
        if want("frame") and test_build:
            result["frame_ms"] = frame_cost(servers[2].url)
            if native:
                w, h = result["frame_ms"]["device"]
                env = dict(os.environ, ASAN_OPTIONS="detect_leaks=0")
                nat = json.loads(subprocess.run([native, str(w), str(h), "240"], check=True, capture_output=True,
                                                env=env).stdout)
                result["frame_ms"]["native_median_ms"] = nat["frame_median_ms"]
                result["frame_ms"]["ratio_to_native"] = round(result["frame_ms"]["median_ms"] /
                                                              max(nat["frame_median_ms"], 1e-6), 2)
        if want("memory"):
            (result["renderer_pss_mb"], result["all_renderers_pss_mb"], result["wasm_heap_mb"],
             result["renderer_anon_mb"]) = memory(url)
            empty = memory("http://127.0.0.1:%d/" % empty_port, False)
            result["empty_renderer_pss_mb"], result["empty_renderer_anon_mb"] = empty[0], empty[3]
        if want("stalls"):
            result["longest_frame_ms"] = {"1x": longest_frame(url, 1), "6x": longest_frame(url, 6)}
    except Failure as e:
        print("web bench FAILED: %s" % e)
        return 1
    finally:
        for server in servers:
            server.close()
        subprocess.run(["rm", "-rf", empty_dir])
    print(json.dumps(result))
    return 0


if __name__ == "__main__":
    sys.exit(main())
