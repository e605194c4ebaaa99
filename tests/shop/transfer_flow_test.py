#!/usr/bin/env python3
"""The data screen's transfer popup against the real transfer service
(urno-transfer on a free port, SQLite in a temporary folder), played by the
scenario runner as a player would, on two save folders ("devices"):

    transfer_flow_test.py URNO URNO_SAVE URNO_TRANSFER REPO

A issues a code for its late-game save; B, a new game, types the code and a
wrong password (told the tries left), then the right one, sees both saves
side by side with the transferred one marked, takes it, and the game asks to
start again; the next start plays A's save. A device that looks and taps
やめる before B leaves the code claimable. The code then works no more; a
confirm that never reaches the service still takes the save, says so, and
the code stays held from other devices; an expired code says so; with the service gone both ways say it cannot be
reached and nothing changes.
"""
import http.client
import json
import os
import threading
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
import shutil
import signal
import subprocess
import sys
import tempfile
import time

URNO, SAVE_TOOL, SERVER, REPO = sys.argv[1:5]
RESTART = 75  # the game's code for "start me again"
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


work = tempfile.mkdtemp(prefix="urno-transfer-flow-")
clock = os.path.join(work, "clock")
T0 = 1_767_225_600  # the runner's default wall clock, in seconds


def set_clock(t):
    with open(clock + ".part", "w") as f:
        f.write(str(t))
    os.replace(clock + ".part", clock)


def start_server():
    port_file = os.path.join(work, "port")
    if os.path.exists(port_file):
        os.remove(port_file)
    proc = subprocess.Popen([SERVER, "--sqlite", os.path.join(work, "transfers.db"), "--port", "0", "--port-file",
                             port_file, "--clock-file", clock], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(400):
        if os.path.exists(port_file) and open(port_file).read().strip():
            return proc, int(open(port_file).read())
        time.sleep(0.025)
    proc.kill()
    raise SystemExit("urno-transfer did not start")


def device(name, tree):
    folder = os.path.join(work, name)
    path = os.path.join(work, name + ".json")
    with open(path, "w") as f:
        json.dump(tree, f)
    subprocess.run([SAVE_TOOL, "import", "urno", path, "--data", folder], check=True, capture_output=True)
    return folder


def play(folder, port, lines, to_popup=True):
    """Runs the lines (after the way to the popup, on a folder's first start);
    returns (exit status, printed objects)."""
    script = ["screen 640 1136", "seed 7", "setting transfer_host 127.0.0.1:%d" % port, "start"]
    if to_popup:
        script += ["frames 12", "tap @scene.op_pop.skip_btn", "tap @scene.op_pop.start_btn", "frames 24",
                   "tap @scene.menu_bar.data_btn", "frames 30", "tap @scene.transfer_btn", "frames 2"]
    script += lines
    path = os.path.join(work, "script.txt")
    with open(path, "w") as f:
        f.write("\n".join(script) + "\n")
    r = subprocess.run([URNO, "--script", path, "--headless", "--data", folder], capture_output=True, text=True,
                       timeout=300)
    out = [json.loads(l) for l in r.stdout.splitlines() if l.strip()]
    return r.returncode, out


def taps(*names):
    return ["tap @scene.transfer_pop.page." + n for n in names]


def keys(text):
    return taps(*["key_" + c for c in text])


POP = "print @scene.transfer_pop"
WAIT = ["settle", "frames 2"]


def fields(obj):
    return obj.get("fields", {})


with open(os.path.join(REPO, "docs/screens/endgame.save.json")) as f:
    late = json.load(f)
young = dict(late)
young.update({"money": 500, "totalMakeMoney": 1200, "moneyMax": 800, "tapCount": 40, "tapMakeMoney": 300,
              "feverTotalMoney": 0, "feverMoneyMax": 0, "feverTimeNum": 0,
              "souchiNumArray": [3] + [0] * 13, "floorOpenFlgArray": [1] + [0] * 13})

set_clock(T0)
server, port = start_server()
try:
    a = device("a", late)
    b = device("b", young)

    # A: the password on the digit pad, then the code.
    rc, out = play(a, port, taps("issue_btn") + keys("12") + taps("key_del") + keys("234") + [POP, "print store urno"] +
                   taps("ok_btn") + WAIT + [POP, "print @scene.transfer_pop.page.code_text",
                                            "print @scene.transfer_pop.page.expiry_text"])
    check(rc == 0, "A's run ends well (%d)" % rc)
    typed, uploaded, issued, code_text, expiry = out[0], out[1]["data"], out[2], out[3], out[4]
    check(fields(typed).get("password") == "1234", "the digit pad types, けす takes one back: %s" % fields(typed))
    code = fields(issued).get("issuedCode", "")
    check(fields(issued).get("stat") == 4 and len(code) == 12, "A is shown a code: %s" % fields(issued))
    check(code_text.get("text") == "%s-%s-%s" % (code[:4], code[4:8], code[8:]), "shown as XXXX-XXXX-XXXX: %s" % code_text)
    expires = fields(issued).get("expiresAt", 0)
    check(expires == T0 + 7 * 86400, "valid for 7 days: %s" % expires)
    check(expiry.get("text", "").endswith(" まで"), "the expiry is shown: %s" % expiry.get("text"))

    # E looks at the transferred save and taps やめる: the code stays claimable.
    e = device("e", young)
    rc, out = play(e, port, taps("enter_btn") + keys(code) + taps("ok_btn") + keys("1234") + taps("ok_btn") + WAIT +
                   [POP] + taps("back_btn") + WAIT + [POP])
    check(fields(out[0]).get("stat") == 8 and fields(out[1]).get("stat") == 0,
          "やめる closes the compare view: %s" % [fields(o).get("stat") for o in out])
    check("urno_reserve1" not in os.listdir(e), "やめる writes nothing")

    # B: the code (lower case typed as upper), a wrong password, then the right one.
    rc, out = play(b, port, taps("enter_btn") + keys(code) + taps("ok_btn") + keys("9999") + taps("ok_btn") + WAIT +
                   [POP] + taps("back_btn") + keys("1234") + taps("ok_btn") + WAIT +
                   [POP, "print @scene.transfer_pop.page.mine_0", "print @scene.transfer_pop.page.theirs_0",
                    "print @scene.transfer_pop.page.mine_1", "print @scene.transfer_pop.page.theirs_1",
                    "print @scene.transfer_pop.page.farther_mark", "print store urno"] +
                   taps("ok_btn") + WAIT + [POP] + taps("ok_btn") + ["frames 2", "print main"])
    wrong, compare, mine0, theirs0, mine1, theirs1, mark, before, taken = out[:9]
    check(fields(wrong).get("stat") == 10 and "あと9回" in fields(wrong).get("message", ""),
          "a wrong password says so, with the tries left: %s" % fields(wrong))
    check(fields(compare).get("stat") == 8 and fields(compare).get("farther") == 1,
          "the compare view marks the transferred save as farther: %s" % fields(compare))
    check(mine0.get("text", "").endswith(" G") and len(mine0["text"]) < 12 and theirs0.get("text", "").endswith(" G")
          and len(theirs0["text"]) > 20,
          "total gold made side by side: %s | %s" % (mine0.get("text"), theirs0.get("text")))
    check(mine1.get("text") == "3個" and theirs1.get("text") == "18,087個",
          "devices side by side: %s | %s" % (mine1.get("text"), theirs1.get("text")))
    check(mark.get("bounds", [0])[0] >= 320, "the mark stands over the transferred save: %s" % mark.get("bounds"))
    check(before["data"]["totalMakeMoney"] < 1e6, "nothing is taken before the player confirms")
    check(fields(taken).get("stat") == 9 and not fields(taken).get("message"), "taken: %s" % fields(taken))
    check(len(out) == 9, "the OK ends the run: the game asked to start again (%d lines)" % len(out))
    check(os.path.exists(os.path.join(b, "urno_reserve1")), "the save lies ready as a reserve, as an import leaves it")

    # B's next start plays A's save.
    rc, out = play(b, port, ["print store urno"], to_popup=False)
    got = out[0]["data"]
    for key in ("souchiNumArray", "floorOpenFlgArray", "mainItemBuyFlgArray", "tapCount", "feverTimeNum",
                "totalMakeMoney"):
        check(got.get(key) == uploaded.get(key), "B now plays A's %s" % key)

    # The code is spent.
    rc, out = play(device("c", young), port, taps("enter_btn") + keys(code) + taps("ok_btn") + keys("1234") +
                   taps("ok_btn") + WAIT + [POP])
    check(fields(out[0]).get("stat") == 10 and "見つかりません" in fields(out[0]).get("message", ""),
          "a code works once: %s" % fields(out[0]))

    # The confirm lost on its way: the save is taken all the same, the popup
    # says what became of the code, and the code comes back after its hold.
    code3 = fields(play(device("a3", late), port, taps("issue_btn") + keys("2222") + taps("ok_btn") + WAIT +
                        [POP])[1][0]).get("issuedCode", "")

    class NoConfirm(BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get("Content-Length", "0")))
            if self.path == "/v1/transfer/confirm":
                status, data = 503, b'{"error":"unavailable","message":"x"}'
            else:
                c = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
                c.request("POST", self.path, body=body, headers={"Content-Type": "application/json"})
                r = c.getresponse()
                status, data = r.status, r.read()
                c.close()
            self.send_response(status)
            self.send_header("Content-Type", "application/json")
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

    proxy = ThreadingHTTPServer(("127.0.0.1", 0), NoConfirm)
    threading.Thread(target=proxy.serve_forever, daemon=True).start()
    f = device("f", young)
    rc, out = play(f, proxy.server_address[1], taps("enter_btn") + keys(code3) + taps("ok_btn") + keys("2222") +
                   taps("ok_btn") + WAIT + taps("ok_btn") + WAIT + [POP])
    proxy.shutdown()
    check(fields(out[0]).get("stat") == 9 and "伝えられませんでした" in fields(out[0]).get("message", ""),
          "a lost confirm: taken, and told: %s" % fields(out[0]))
    check(os.path.exists(os.path.join(f, "urno_reserve1")), "a lost confirm keeps the reserve")
    rc, out = play(device("g", young), port, taps("enter_btn") + keys(code3) + taps("ok_btn") + keys("2222") +
                   taps("ok_btn") + WAIT + [POP])
    check(fields(out[0]).get("stat") == 10 and "引き継ぎ中" in fields(out[0]).get("message", ""),
          "while held another device is told so: %s" % fields(out[0]))

    # A code older than 7 days.
    rc, out = play(device("a2", late), port, taps("issue_btn") + keys("5678") + taps("ok_btn") + WAIT + [POP])
    code2 = fields(out[0]).get("issuedCode", "")
    set_clock(T0 + 8 * 86400)
    rc, out = play(device("d", young), port, taps("enter_btn") + keys(code2) + taps("ok_btn") + keys("5678") +
                   taps("ok_btn") + WAIT + [POP])
    check(fields(out[0]).get("stat") == 10 and "有効期限" in fields(out[0]).get("message", ""),
          "an expired code says so: %s" % fields(out[0]))
finally:
    server.send_signal(signal.SIGTERM)
    server.wait()

# The service gone: both ways say so, and nothing changes.
for name, lines in (("issue", taps("issue_btn") + keys("1234") + taps("ok_btn")),
                    ("claim", taps("enter_btn") + keys(code) + taps("ok_btn") + keys("1234") + taps("ok_btn"))):
    folder = device("gone-" + name, young)
    rc, out = play(folder, port, ["print store urno"] + lines + WAIT + [POP, "print @scene.transfer_pop.page.message_text",
                                                                        "print store urno"])
    check(fields(out[1]).get("stat") == 10 and "サーバーにつながりませんでした" in out[2].get("text", ""),
          "%s with no service: told so: %s" % (name, out[2].get("text")))
    same = all(out[0]["data"].get(k) == out[3]["data"].get(k) for k in ("souchiNumArray", "floorOpenFlgArray", "tapCount"))
    check(same and out[3]["data"]["totalMakeMoney"] < 1e6 and "urno_reserve1" not in os.listdir(folder),
          "%s with no service: nothing changes" % name)

shutil.rmtree(work, ignore_errors=True)
if failures:
    print("%d failure(s)" % len(failures))
    sys.exit(1)
print("ok")
