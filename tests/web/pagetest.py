#!/usr/bin/env python3
"""What the page tests share: the browsers they drive (Debian's chromium
over the DevTools protocol, firefox-esr over WebDriver BiDi, WebKitGTK's
MiniBrowser over WebDriver), the game in the page as a test sees it, and the
page's own server."""
import base64
import http.client
import json
import os
import re
import shutil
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

# A save's text (%s, as JSON) taken in by the page's import, and the page's
# folder written back to IndexedDB; resolves to the import's answer (0: taken).
IMPORT = """new Promise(done => { const t = %s; const n = lengthBytesUTF8(t) + 1, p = Module._malloc(n);
  stringToUTF8(t, p, n); const r = Module._urno_save_import(p); Module._free(p);
  FS.syncfs(false, () => done(r)); })"""


def stop(proc):
    """Ends a process the test started: asked first, then made to."""
    proc.terminate()
    try:
        proc.wait(10)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()


def wait_until(test, timeout, what):
    """TEST()'s first true value, asked every 50 ms for TIMEOUT seconds."""
    deadline = time.time() + timeout
    while time.time() < deadline:
        v = test()
        if v:
            return v
        time.sleep(0.05)
    raise Failure("timed out waiting for " + what)


class Owned:
    """Something a test starts: ended by its close, or at the end of a with
    block."""

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class Served(Owned):
    """The page's own server (serve.py) on a free port of 127.0.0.1, serving
    FOLDER, or with copy a copy of it the test may change (without the node
    runner, removed with the server); further arguments go to serve.py."""

    def __init__(self, folder, *args, copy=False):
        self.copy = None
        if copy:
            self.copy = tempfile.mkdtemp(prefix="urno-web-served-")
            shutil.rmtree(self.copy)
            shutil.copytree(folder, self.copy, ignore=shutil.ignore_patterns("node"))
            folder = self.copy
        self.folder = folder
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "tests", "web", "serve.py"), folder, "0"] +
                                     list(args), stdout=subprocess.PIPE)
        self.port = int(self.proc.stdout.readline())
        self.url = "http://127.0.0.1:%d/" % self.port

    def close(self):
        stop(self.proc)
        self.proc.stdout.close()
        if self.copy:
            shutil.rmtree(self.copy, ignore_errors=True)


class Engine(Owned):
    """A browser the test drives."""

    def hang_up(self):
        """Closes the protocol's web socket (the engines spoken to over one)."""
        try:
            self.ws.close()
        except Exception:
            pass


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
        return wait_until(lambda: self.eval(expr), timeout, what or expr)

    def close(self):
        self.b.call("Target.closeTarget", {"targetId": self.target})


class Chromium(Engine):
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
        self.hang_up()
        stop(self.proc)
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
        stop(self.proc)


def jsvalue(expr):
    """An expression whose value comes back as JSON text (the WebDriver
    protocols each have their own value forms; JSON is the same everywhere)."""
    return "Promise.resolve((0, eval)(%s)).then(v => JSON.stringify(v === undefined ? null : v))" % json.dumps(expr)


class Firefox(Engine):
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
        self.hang_up()
        stop(self.proc)
        self.xvfb.close()
        shutil.rmtree(self.profile, ignore_errors=True)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


class WebKit(Engine):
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
        stop(self.proc)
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

    def import_save(self, text):
        """TEXT (a save's JSON) through the page's import, which the next
        start loads; raises unless the import took it."""
        answer = self.b.eval(IMPORT % json.dumps(text))
        if answer != 0:
            raise Failure("the page's import refused the save: %r" % answer)

    def restart_with(self, text):
        """The page started again on the save TEXT, past its opening."""
        self.import_save(text)
        self.load(reload=True)
        self.wait_frames(12)
        self.skip_opening()

    def skip_opening(self):
        """Past the opening every launch greets the player with: its skip
        button, then its start button, as a player does."""
        for _ in range(10):
            self.tap("@scene.op_pop.skip_btn", 12)
            self.tap("@scene.op_pop.start_btn", 24)
            if (self.inspect("@scene.op_pop") or {}).get("x") == 5000:
                return
        raise Failure("the opening's skip button did not close it")

    def shot(self, name):
        if not self.screens:
            return
        data = self.b.screenshot()
        os.makedirs(self.screens, exist_ok=True)
        with open(os.path.join(self.screens, "web-%s.png" % name), "wb") as f:
            f.write(data)
