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
import base64
import http.client
import json
import os
import re
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

import websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Failure(Exception):
    pass


# Run before the page's own scripts: keeps every AudioContext the page makes.
CONTEXTS = """(() => {
  const seen = window.urnoTestContexts = [];
  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const AC = window[name];
    if (!AC) continue;
    window[name] = class extends AC { constructor(...a) { super(...a); seen.push(this); } };
    // Each start asked for, and whether a user gesture was going on then.
    const resume = AC.prototype.resume, asked = window.urnoTestResumes = [];
    AC.prototype.resume = function() {
      asked.push([window.event ? window.event.type : null,
                  navigator.userActivation ? navigator.userActivation.isActive : null]);
      return resume.call(this);
    };
  }
})();"""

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


class Tab:
    """One page of a chromium, spoken to over its own DevTools session. With
    no target, a new page in a window of its own (same profile: same
    storage, same locks); SCRIPT runs before each document's own scripts.
    A limit (seconds) makes a page promise that never settles fail its step."""

    def __init__(self, browser, target=None, script=None, limit=None):
        self.b = browser
        self.limit = limit
        if target is None:
            target = browser.call("Target.createTarget", {"url": "about:blank", "newWindow": True})["targetId"]
        self.target = target
        self.session = browser.call("Target.attachToTarget", {"targetId": target, "flatten": True})["sessionId"]
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")
        if script:
            self.page("Page.addScriptToEvaluateOnNewDocument", {"source": script})

    def page(self, method, params=None):
        return self.b.call(method, params, self.session)

    def eval(self, expr):
        if self.limit:
            expr = "Promise.race([Promise.resolve((0, eval)(%s)), new Promise((_, no) => setTimeout(() => no(" \
                   "new Error('no answer in %d s')), %d))])" % (json.dumps(expr), self.limit, self.limit * 1000)
        r = self.page("Runtime.evaluate", {"expression": expr, "returnByValue": True, "awaitPromise": True})
        if "exceptionDetails" in r:
            raise Failure("script failed: %s: %s" % (expr, r["exceptionDetails"].get("exception", {})
                                                     .get("description", r["exceptionDetails"])))
        return r["result"].get("value")

    def wait(self, expr, timeout=20, what=None):
        deadline = time.time() + timeout
        while time.time() < deadline:
            v = self.eval(expr)
            if v:
                return v
            time.sleep(0.05)
        raise Failure("timed out waiting for " + (what or expr))

    def close(self):
        self.b.call("Target.closeTarget", {"targetId": self.target})


class Chromium:
    """One headless chromium, spoken to over the DevTools protocol; its first
    page (the one it opens with, so it holds no other) is `tab` (made by TAB
    when given), and every page call of the play test goes there."""

    def __init__(self, script=CONTEXTS, tab=None):
        self.profile = tempfile.mkdtemp(prefix="urno-chromium-")
        # Chromium leaves a folder of its own in the temp folder at every run:
        # give it a temp folder of ours, removed with the profile.
        self.tmp = tempfile.mkdtemp(prefix="urno-chromium-tmp-")
        env = dict(os.environ, TMPDIR=self.tmp)
        flags = ["--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--disable-default-apps", "--mute-audio", "--remote-debugging-port=0", "--user-data-dir=" + self.profile]
        if os.geteuid() == 0:
            flags.append("--no-sandbox")  # chromium refuses to run as root otherwise
        self.proc = subprocess.Popen(["chromium"] + flags + ["about:blank"], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while not (os.path.exists(port_file) and len(open(port_file).read().split()) >= 2):
            if time.time() > deadline or self.proc.poll() is not None:
                raise Failure("chromium did not start")
            time.sleep(0.1)
        port, path = open(port_file).read().split()[:2]
        self.ws = websocket.create_connection("ws://127.0.0.1:%s%s" % (port, path), timeout=120,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        first = None
        while first is None and time.time() < deadline:
            first = next((t["targetId"] for t in self.call("Target.getTargets")["targetInfos"]
                          if t["type"] == "page" and t["url"] == "about:blank"), None)
            if first is None:
                time.sleep(0.1)
        if first is None:
            raise Failure("chromium opened no page")
        # Every audio context the page makes, seen from outside the page.
        self.tab = tab(self, first) if tab else Tab(self, first, script)
        self.session = self.tab.session

    def call(self, method, params=None, session=None):
        self.next_id += 1
        msg = {"id": self.next_id, "method": method, "params": params or {}}
        if session:
            msg["sessionId"] = session
        self.ws.send(json.dumps(msg))
        while True:
            answer = json.loads(self.ws.recv())
            if answer.get("id") == self.next_id:
                if "error" in answer:
                    raise Failure("%s: %s" % (method, answer["error"]))
                return answer.get("result", {})
            self.events.append(answer)

    def page(self, method, params=None):
        return self.tab.page(method, params)

    def eval(self, expr):
        return self.tab.eval(expr)

    def wait(self, expr, timeout=20, what=None):
        return self.tab.wait(expr, timeout, what)

    def renderers(self, pages_only=False):
        """The renderer processes of this browser (its descendants with
        --type=renderer); with pages_only, not those of the browser's own
        interface (its WebUI and extensions), which no page runs in."""
        parent, cmds = {}, {}
        for pid in os.listdir("/proc"):
            if not pid.isdigit():
                continue
            try:
                stat = open("/proc/%s/stat" % pid).read()
                parent[int(pid)] = int(stat[stat.rindex(")") + 2:].split()[1])
                cmds[int(pid)] = open("/proc/%s/cmdline" % pid, "rb").read()
            except (OSError, ValueError):
                continue

        def ours(pid):
            while pid > 1:
                if pid == self.proc.pid:
                    return True
                pid = parent.get(pid, 0)
            return False

        def page(cmd):
            return b"--top-chrome-webui" not in cmd and b"--extension-process" not in cmd
        return [pid for pid, cmd in cmds.items()
                if b"--type=renderer" in cmd and ours(pid) and (page(cmd) or not pages_only)]

    def renderer_pss_kb(self, pages_only=False, field="Pss:"):
        """PSS of the renderers; with field "Pss_Anon:", only their own
        memory (not their share of the program's pages, which every other
        chromium on the machine divides)."""
        total = 0
        for pid in self.renderers(pages_only):
            try:
                for line in open("/proc/%d/smaps_rollup" % pid):
                    if line.startswith(field):
                        total += int(line.split()[1])
            except OSError:
                pass
        return total

    # What the play test asks of every engine.
    name = "chromium"
    touch = True
    can_throttle = True
    sound_output = True  # headless chromium plays into a sink of its own

    def phone(self):
        self.page("Emulation.setDeviceMetricsOverride",
                  {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True})
        self.page("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def navigate(self, url):
        self.page("Page.navigate", {"url": url})

    def reload(self):
        self.page("Page.reload", {"ignoreCache": False})

    def tap_at(self, x, y):
        for kind in ("touchStart", "touchEnd"):
            pts = [{"x": x, "y": y, "id": 1}] if kind == "touchStart" else []
            self.page("Input.dispatchTouchEvent", {"type": kind, "touchPoints": pts})

    def screenshot(self):
        return base64.b64decode(self.page("Page.captureScreenshot", {"format": "png"})["data"])

    def network(self, offline=False, latency=0, down=-1, up=-1):
        self.page("Network.enable")
        self.page("Network.emulateNetworkConditions",
                  {"offline": offline, "latency": latency, "downloadThroughput": down, "uploadThroughput": up})

    def errors(self):
        return [json.dumps(e)[:500] for e in self.events if e.get("method") == "Runtime.exceptionThrown"]

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
        shutil.rmtree(self.tmp, ignore_errors=True)


class Xvfb:
    """A virtual display of our own: Xvfb picks a free display number and
    tells it on a pipe (-displayfd)."""

    def __init__(self):
        r, w = os.pipe()
        self.proc = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                     pass_fds=(w,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(w)
        number = b""
        while not number.endswith(b"\n"):
            c = os.read(r, 1)
            if not c:
                raise Failure("Xvfb did not start")
            number += c
        os.close(r)
        self.display = ":" + number.decode().strip()

    def close(self):
        self.proc.terminate()
        self.proc.wait(10)


def jsvalue(expr):
    """An expression whose value comes back as JSON text (the WebDriver
    protocols each have their own value forms; JSON is the same everywhere)."""
    return "Promise.resolve((0, eval)(%s)).then(v => JSON.stringify(v === undefined ? null : v))" % json.dumps(expr)


class Firefox:
    """Debian's firefox-esr on a virtual display, spoken to over its own
    WebDriver BiDi (--remote-debugging-port; no geckodriver). Without a
    sound device (CI has none) its audio contexts never start: the test sees
    that the page asks for the start inside the touch, not the sound itself."""
    name = "firefox"
    touch = True
    can_throttle = False
    sound_output = False

    def __init__(self):
        self.xvfb = Xvfb()
        self.profile = tempfile.mkdtemp(prefix="urno-firefox-")
        prefs = {
            "browser.shell.checkDefaultBrowser": False, "browser.startup.homepage_override.mstone": "ignore",
            "datareporting.policy.dataSubmissionEnabled": False, "toolkit.telemetry.reportingpolicy.firstRun": False,
            "browser.aboutwelcome.enabled": False, "app.update.disabledForTesting": True,
            "network.captive-portal-service.enabled": False, "network.connectivity-service.enabled": False,
            "browser.safebrowsing.malware.enabled": False, "browser.safebrowsing.phishing.enabled": False,
            "extensions.update.enabled": False, "browser.newtabpage.enabled": False,
            # Touch events as on a phone (a desktop without a touch screen has none by default).
            "dom.w3c_touch_events.enabled": 1,
        }
        with open(os.path.join(self.profile, "user.js"), "w") as f:
            for k, v in prefs.items():
                f.write("user_pref(%s, %s);\n" % (json.dumps(k), json.dumps(v)))
        env = dict(os.environ, DISPLAY=self.xvfb.display, MOZ_CRASHREPORTER_DISABLE="1")
        self.proc = subprocess.Popen(["firefox-esr", "--remote-debugging-port", "0", "--profile", self.profile,
                                      "--no-remote", "--new-instance", "about:blank"],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, env=env)
        url = None
        deadline = time.time() + 60
        while url is None and time.time() < deadline:
            line = self.proc.stderr.readline().decode(errors="replace")
            if not line and self.proc.poll() is not None:
                break
            if "WebDriver BiDi listening on " in line:
                url = line.split("listening on ")[1].strip()
        if not url:
            raise Failure("firefox did not start its WebDriver BiDi")
        # Drain its log so it never blocks on a full pipe.
        threading.Thread(target=lambda: [None for _ in self.proc.stderr], daemon=True).start()
        self.ws = websocket.create_connection(url + "/session", timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        self.call("session.new", {"capabilities": {"alwaysMatch": {"acceptInsecureCerts": False}}})
        self.context = self.call("browsingContext.getTree", {})["contexts"][0]["context"]
        self.call("session.subscribe", {"events": ["log.entryAdded"]})
        self.call("script.addPreloadScript", {"functionDeclaration": "() => { %s }" % CONTEXTS})

    def call(self, method, params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            answer = json.loads(self.ws.recv())
            if answer.get("id") == self.next_id:
                if answer.get("type") == "error" or "error" in answer:
                    raise Failure("%s: %s %s" % (method, answer.get("error"), answer.get("message")))
                return answer.get("result", {})
            self.events.append(answer)

    def eval(self, expr):
        r = self.call("script.evaluate", {"expression": jsvalue(expr), "target": {"context": self.context},
                                          "awaitPromise": True, "resultOwnership": "none"})
        if r.get("type") == "exception":
            raise Failure("script failed: %s: %s" % (expr, r.get("exceptionDetails", {}).get("text")))
        v = r.get("result", {}).get("value")
        return json.loads(v) if isinstance(v, str) else None

    wait = Tab.wait

    def phone(self):
        self.call("browsingContext.setViewport", {"context": self.context,
                                                  "viewport": {"width": 390, "height": 844}, "devicePixelRatio": 3})

    def navigate(self, url):
        self.call("browsingContext.navigate", {"context": self.context, "url": url, "wait": "complete"})

    def reload(self):
        self.call("browsingContext.reload", {"context": self.context, "wait": "complete"})

    def tap_at(self, x, y):
        if not (0 <= x < 390 and 0 <= y < 844):
            return  # off the screen, where a finger reaches nothing (BiDi refuses it)
        self.call("input.performActions", {"context": self.context, "actions": [{
            "type": "pointer", "id": "finger", "parameters": {"pointerType": "touch"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.call("input.releaseActions", {"context": self.context})

    def screenshot(self):
        return base64.b64decode(self.call("browsingContext.captureScreenshot", {"context": self.context})["data"])

    def errors(self):
        # Uncaught exceptions only (the log also carries refused requests,
        # as chromium's console does).
        return [json.dumps(e["params"])[:500] for e in self.events
                if e.get("method") == "log.entryAdded" and e["params"].get("type") == "javascript"
                and e["params"].get("level") == "error"
                and re.match(r"(uncaught |[A-Za-z]*Error\b)", e["params"].get("text") or "", re.I)]

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.xvfb.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class WebKit:
    """WebKitGTK's MiniBrowser on a virtual display, through WebKitWebDriver
    (webkit2gtk-driver, W3C WebDriver over HTTP)."""
    name = "webkit"
    touch = False  # the driver's actions are a mouse's: a click stands for the touch
    can_throttle = False
    sound_output = True  # GStreamer plays into nothing where there is no device
    BROWSER = "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser"

    def __init__(self):
        self.xvfb = Xvfb()
        self.port = free_port()
        env = dict(os.environ, DISPLAY=self.xvfb.display)
        self.proc = subprocess.Popen(["WebKitWebDriver", "--port=%d" % self.port], env=env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.time() + 30
        while True:
            try:
                self.http("GET", "/status")
                break
            except OSError:
                if time.time() > deadline or self.proc.poll() is not None:
                    raise Failure("WebKitWebDriver did not start")
                time.sleep(0.1)
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": self.BROWSER, "args": ["--automation"]}}}}
        self.session = self.http("POST", "/session", caps)["sessionId"]
        self.events = []

    def http(self, method, path, body=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.port, timeout=120)
        conn.request(method, path, body=json.dumps(body) if body is not None else None,
                     headers={"Content-Type": "application/json"})
        r = conn.getresponse()
        answer = json.loads(r.read() or b"{}")
        conn.close()
        value = answer.get("value")
        if r.status != 200:
            raise Failure("%s %s: %s" % (method, path, value))
        return value

    def cmd(self, method, path, body=None):
        return self.http(method, "/session/%s%s" % (self.session, path), body)

    def eval(self, expr):
        script = ("const done = arguments[arguments.length - 1];"
                  " %s.then(done, e => done('\\u0000' + e));" % jsvalue(expr))
        v = self.cmd("POST", "/execute/async", {"script": script, "args": []})
        if isinstance(v, str) and v.startswith("\u0000"):
            raise Failure("script failed: %s: %s" % (expr, v[1:]))
        return json.loads(v) if isinstance(v, str) else None

    wait = Tab.wait

    def phone(self):
        # The window at a phone's size in CSS pixels (the driver sets no device scale).
        self.cmd("POST", "/window/rect", {"width": 390, "height": 844})

    def navigate(self, url):
        self.cmd("POST", "/url", {"url": url})

    def reload(self):
        self.cmd("POST", "/refresh", {})

    def tap_at(self, x, y):
        w, h = self.eval("[innerWidth, innerHeight]")
        if not (0 <= x < w and 0 <= y < h):
            return
        self.cmd("POST", "/actions", {"actions": [{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": round(x), "y": round(y), "origin": "viewport"},
                        {"type": "pointerDown", "button": 0}, {"type": "pointerUp", "button": 0}]}]})
        self.cmd("DELETE", "/actions")

    def screenshot(self):
        return base64.b64decode(self.cmd("GET", "/screenshot"))

    def errors(self):
        return []

    def close(self):
        try:
            self.cmd("DELETE", "")
        except Exception:
            pass
        self.proc.terminate()
        try:
            self.proc.wait(10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.xvfb.close()


class Game:
    """The game in the page: inspection through the page's test hook, touches
    through the protocol's touch input (the page sees pointer events)."""

    def __init__(self, browser, url, screens, served=None):
        self.served = served  # the folder served, when the test may change it
        self.standin = "setting=domain" in url
        self.b = browser
        self.url = url
        self.screens = screens

    def phone(self):
        self.b.phone()

    def load(self, reload=False):
        t0 = time.time()
        if reload:
            self.b.reload()
        else:
            self.b.navigate(self.url)
        self.b.wait("globalThis.urnoHost && urnoHost.firstFrame > 0", 60, "the first frame")
        return time.time() - t0

    def inspect(self, path):
        return self.b.eval("(() => { const p = Module._malloc(512); stringToUTF8(%s, p, 512);"
                           " const r = Module._urno_page_inspect(p); Module._free(p);"
                           " const s = UTF8ToString(r); Module._free(r); return JSON.parse(s); })()"
                           % json.dumps(path))

    def main(self):
        return self.inspect("main") or {}

    def css_point(self, x, y):
        return self.b.eval("(() => { const h = urnoHost, r = h.canvas.getBoundingClientRect();"
                           " return [r.left + %f * r.width / h.dw, r.top + %f * r.height / h.dh]; })()" % (x, y))

    def tap(self, path, frames=3):
        obj = self.inspect(path)
        if not obj:
            raise Failure("no " + path + " to tap")
        x, y = self.css_point(*obj["screen"])
        self.b.tap_at(x, y)
        self.wait_frames(frames)

    def wait_frames(self, n):
        time.sleep(n / 24.0)

    def visible(self, path):
        o = self.inspect(path)
        return bool(o) and o.get("visible", True)

    def shot(self, name):
        if not self.screens:
            return
        data = self.b.screenshot()
        os.makedirs(self.screens, exist_ok=True)
        with open(os.path.join(self.screens, "web-%s.png" % name), "wb") as f:
            f.write(data)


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
    game.tap("@scene.op_pop.skip_btn", 12)
    for _ in range(5):
        game.tap("@scene.op_pop.start_btn", 24)
        if (game.inspect("@scene.op_pop") or {}).get("x") == 5000:
            break
    if (game.inspect("@scene.op_pop") or {}).get("x") != 5000:
        raise Failure("the opening's skip button did not close it after the reload")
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
    game.b.eval("new Promise(r => { const t = %s; const n = lengthBytesUTF8(t) + 1, p = Module._malloc(n);"
                " stringToUTF8(t, p, n); const ok = Module._urno_save_import(p); Module._free(p);"
                " FS.syncfs(false, () => r(ok)); })" % json.dumps(json.dumps(exported)))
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
    # The play test serves a copy of the build, as it plays a new build's arrival.
    served = tempfile.mkdtemp(prefix="urno-web-served-")
    shutil.rmtree(served)
    shutil.copytree(build, served, ignore=shutil.ignore_patterns("node"))
    server = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "web", "serve.py"), served, "0"] +
                              serve_args, stdout=subprocess.PIPE)
    port = int(server.stdout.readline())
    url = "http://127.0.0.1:%d/" % port
    if standin:
        url += "?setting=domain=127.0.0.1:%d&setting=push_domain=127.0.0.1:%d" % (port, port)
    browser = None
    try:
        engine = args[args.index("--engine") + 1] if "--engine" in args else "chromium"
        browser = {"chromium": Chromium, "firefox": Firefox, "webkit": WebKit}[engine]()
        if engine != "chromium" and not screens:
            # Each engine's pictures, to look at (the docs keep chromium's).
            screens = os.path.join(build + "-shots", engine)
        game = Game(browser, url, screens, served)
        play(game)
        if "--native-text" in args:
            compare_text(game, args[args.index("--native-text") + 1])
        print("web browser test: 1 passed, 0 failed")
    except Failure as e:
        print("web browser test FAILED: %s" % e)
        print("web browser test: 0 passed, 1 failed")
        return 1
    finally:
        if browser:
            browser.close()
        server.terminate()
        server.wait()
        if served:
            shutil.rmtree(served, ignore_errors=True)
        if standin:
            os.kill(standin, signal.SIGTERM)
            shutil.rmtree(standin_dir, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
