#!/usr/bin/env python3
"""The transfer service as its clients meet it, against SQLite or a real
PostgreSQL (a private cluster started here, in a temporary folder, as its
own user):

    transfer_test.py URNO_TRANSFER URNO_SAVE REPO sqlite|postgres

A save round-trips exactly (the protocol's bytes, and urno-save's issue and
claim between two folders); a code works once and expires after 7 days (the
server's clock file moves, nothing sleeps); 10 wrong passwords lock it; of 50
simultaneous claims exactly one wins; a server killed in the middle of an
upload leaves no half-written transfer; malformed, oversized and too many
requests get a clear error; a claim holds the code until it is confirmed,
released or its hold runs out. Exits 77 (skipped) where PostgreSQL is missing.
"""
import base64
import glob
import http.client
import json
import re
import os
import shutil
import signal
import socket
import sqlite3
import subprocess
import sys
import tempfile
import threading
import time

SERVER = SAVE_TOOL = REPO = ENGINE = None  # from the command line (or the bench)
WEEK = 7 * 24 * 3600
T0 = 1_800_000_000  # the virtual clock's start (unix seconds)
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what, flush=True)


class Server:
    def __init__(self, work, storage, *extra):
        self.work, self.storage, self.extra = work, storage, extra
        self.clock = os.path.join(work, "clock")
        self.set_clock(T0)
        self.start()

    def set_clock(self, t):
        with open(self.clock + ".part", "w") as f:
            f.write(str(t))
        os.replace(self.clock + ".part", self.clock)

    def start(self):
        port_file = os.path.join(self.work, "port")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.log = open(os.path.join(self.work, "server.log"), "a")
        self.proc = subprocess.Popen(
            [SERVER, *self.storage, "--port", "0", "--port-file", port_file, "--clock-file", self.clock,
             "--workers", "4", *self.extra], stdout=self.log, stderr=self.log)
        for _ in range(400):
            if os.path.exists(port_file):
                self.port = int(open(port_file).read())
                return
            if self.proc.poll() is not None:
                break
            time.sleep(0.025)
        raise SystemExit("urno-transfer did not start: " + open(os.path.join(self.work, "server.log")).read())

    def kill(self):
        self.proc.send_signal(signal.SIGKILL)
        self.proc.wait()

    def stop(self):
        self.proc.terminate()
        self.proc.wait()

    def request(self, method, path, body=b"", headers=None, source="127.0.0.1"):
        c = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60, source_address=(source, 0))
        h = {"Content-Type": "application/json"}
        h.update(headers or {})
        c.request(method, path, body=body, headers=h)
        r = c.getresponse()
        data = r.read()
        c.close()
        try:
            answer = json.loads(data) if data else {}
        except ValueError:
            answer = {"unparsed": data}
        return r.status, answer, dict((k.lower(), v) for k, v in r.getheaders())

    def post(self, path, obj, **kw):
        return self.request("POST", path, json.dumps(obj).encode(), **kw)

    def issue(self, save, password="1234"):
        status, answer, _ = self.post("/v1/transfer", {"password": password, "save": base64.b64encode(save).decode()})
        assert status == 201, (status, answer)
        return answer

    def claim(self, code, password="1234", **kw):
        return self.post("/v1/transfer/claim", {"code": code, "password": password}, **kw)

    def end(self, how, code, token):
        return self.post("/v1/transfer/" + how, {"code": code, "token": token})[:2]

    def take(self, code, password="1234"):
        """Claim and confirm, as a client taking the save does."""
        status, answer, _ = self.claim(code, password)
        if status == 200:
            check(self.end("confirm", code, answer["token"])[0] == 200, "confirm after a claim")
        return status, answer


class Postgres:
    """One private cluster for the whole test: unix socket only, in a folder
    of its own, run by the postgres system user when we are root."""

    def __init__(self, work, fsync=False):
        bins = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
        if not bins:
            print("SKIP: no PostgreSQL server binaries")
            sys.exit(77)
        self.bin = os.path.dirname(bins[-1])
        self.dir = os.path.join(work, "pg")
        os.mkdir(self.dir)
        self.data, self.sock = os.path.join(self.dir, "data"), os.path.join(self.dir, "sock")
        os.mkdir(self.sock)
        self.as_user = []
        if os.geteuid() == 0:
            os.chmod(work, 0o755)
            shutil.chown(self.dir, "postgres")
            shutil.chown(self.sock, "postgres")
            self.as_user = ["runuser", "-u", "postgres", "--"]
        self.run("initdb", "-D", self.data, "--auth=trust", "-U", "postgres", "--no-sync", "-E", "UTF8")
        self.run("pg_ctl", "-D", self.data, "-w", "-l", os.path.join(self.dir, "log"), "-o",
                 f"-k {self.sock} -c listen_addresses=" + ("" if fsync else " -c fsync=off"), "start")
        self.run("createdb", "-h", self.sock, "-U", "postgres", "urno")
        self.conninfo = f"host={self.sock} user=postgres dbname=urno"

    def run(self, tool, *args):
        subprocess.run(self.as_user + [os.path.join(self.bin, tool), *args], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.STDOUT, cwd=self.dir)

    def rows(self):
        out = subprocess.run([os.path.join(self.bin, "psql"), "-h", self.sock, "-U", "postgres", "-d", "urno", "-tAc",
                              "SELECT count(*) FROM transfers"], check=True, capture_output=True, text=True)
        return int(out.stdout.strip())

    def stop(self):
        self.run("pg_ctl", "-D", self.data, "-m", "immediate", "-w", "stop")


def amf3_string(s):
    b = s.encode()
    return bytes([(len(b) << 1) | 1]) + b


def a_real_save(work):
    """The AMF 3 bytes of a save the game wrote, as urno-save import lays
    them down: a picture's save from docs/screens."""
    folder = os.path.join(work, "import")
    subprocess.run([SAVE_TOOL, "import", "urno", os.path.join(REPO, "docs/screens/endgame.save.json"), "--data",
                    folder], check=True, capture_output=True)
    return open(os.path.join(folder, "urno_reserve1"), "rb").read()


def test_round_trip(srv, save):
    got = srv.issue(save, "0007")
    code = got["code"]
    check(len(code) == 12 and all(c in "23456789ABCDEFGHJKMNPQRSTUVWXYZ" for c in code), f"code {code}")
    check(got["expires_at"] == T0 + WEEK, f"expires_at {got['expires_at']}")
    typed = (code[:4] + "-" + code[4:8] + " " + code[8:]).lower()  # as a player may type it
    status, answer, headers = srv.claim(typed, "0007")
    check(status == 200 and base64.b64decode(answer.get("save", "")) == save, f"round trip: {status}")
    check(headers.get("access-control-allow-origin") == "*", "CORS header on answers")
    check(headers.get("content-type", "").startswith("application/json"), "JSON content type")


def test_tool_round_trip(srv, work):
    """urno-save on the old device, urno-save on the new one: the next start
    on the new folder loads what the old one would."""
    old, new = os.path.join(work, "old"), os.path.join(work, "new")
    host = f"transfer_host=127.0.0.1:{srv.port}"
    subprocess.run([SAVE_TOOL, "import", "urno", os.path.join(REPO, "docs/screens/away.save.json"), "--data", old],
                   check=True, capture_output=True)
    out = subprocess.run([SAVE_TOOL, "transfer", "issue", "urno", "--password", "4321", "--data", old, "--setting",
                          host], check=True, capture_output=True, text=True).stdout
    code = out.split("code: ")[1].split()[0]
    check("expires: " in out, f"issue prints the expiry: {out}")
    wrong = subprocess.run([SAVE_TOOL, "transfer", "claim", "urno", code, "--password", "4320", "--data", new,
                            "--setting", host], capture_output=True, text=True)
    check(wrong.returncode == 1 and "tries left 9" in wrong.stderr and not os.path.exists(new + "/urno_reserve1"),
          f"a wrong password writes nothing: {wrong.stderr}")
    subprocess.run([SAVE_TOOL, "transfer", "claim", "urno", code, "--password", "4321", "--data", new, "--setting",
                    host], check=True, capture_output=True)
    exports = [subprocess.run([SAVE_TOOL, "export", "urno", "--data", d], check=True, capture_output=True).stdout
               for d in (old, new)]
    check(exports[0] == exports[1] and len(exports[0]) > 100, "the claimed save loads as the issued one")
    again = subprocess.run([SAVE_TOOL, "transfer", "claim", "urno", code, "--password", "4321", "--data", new,
                            "--setting", host], capture_output=True, text=True)
    check(again.returncode == 1 and "unknown_code" in again.stderr, f"a code works once (urno-save): {again.stderr}")
    # A reserve that cannot be written gives the code back.
    code = srv.issue(a_real_save(work))["code"]
    stuck = os.path.join(work, "stuck")
    os.makedirs(os.path.join(stuck, "urno_reserve1"))  # a folder where the reserve's file goes
    failed = subprocess.run([SAVE_TOOL, "transfer", "claim", "urno", code, "--password", "1234", "--data", stuck,
                             "--setting", host], capture_output=True, text=True)
    check(failed.returncode == 1 and "given back" in failed.stderr, f"unwritable: {failed.stderr}")
    check(srv.claim(code)[0] == 200, "the code of an unwritten claim is claimable again")


def test_once_and_expiry(srv, save):
    code = srv.issue(save)["code"]
    check(srv.take(code)[0] == 200, "first claim")
    status, answer, _ = srv.claim(code)
    check(status == 404 and answer["error"] == "unknown_code", f"a confirmed code is spent: {status} {answer}")
    code = srv.issue(save)["code"]
    srv.set_clock(T0 + WEEK - 1)
    check(srv.claim(code, "9999")[0] == 401, "a second before the week is out the code still answers")
    srv.set_clock(T0 + WEEK)
    status, answer, _ = srv.claim(code)
    check(status == 410 and answer["error"] == "expired", f"after 7 days: {status} {answer}")
    srv.set_clock(T0)


def test_hold(srv, save):
    """A claim holds the code for its claimer: another claim meanwhile is
    told so; a release, or the hold running out, gives it back; only the
    holder's token ends it."""
    code = srv.issue(save)["code"]
    status, first, _ = srv.claim(code)
    check(status == 200 and len(first.get("token", "")) == 64 and first.get("reserved_until") == T0 + 600,
          f"a claim answers a token and its hold: {status} {first}")
    status, answer, _ = srv.claim(code)
    check(status == 409 and answer["error"] == "claimed" and answer.get("message"), f"held: {status} {answer}")
    check(srv.claim(code, "9999")[1].get("tries_left") == 9, "a wrong password counts while the code is held")
    status, answer = srv.end("confirm", code, "0" * 64)
    check(status == 409 and answer["error"] == "claimed", f"another token ends nothing: {status} {answer}")
    check(srv.end("release", code, first["token"])[0] == 200, "release")
    status, second, _ = srv.claim(code)
    check(status == 200 and base64.b64decode(second["save"]) == save, f"claimable again after a release: {status}")
    check(srv.end("release", code, first["token"])[0] == 409, "a released token holds nothing")
    srv.set_clock(T0 + 601)  # the second claim's hold runs out
    status, third, _ = srv.claim(code)
    check(status == 200 and third["token"] != second["token"], f"claimable again after the hold: {status}")
    check(srv.end("confirm", code, second["token"])[0] == 409, "a hold that ran out and was taken ends nothing")
    check(srv.end("confirm", code, third["token"])[0] == 200, "the holder confirms")
    status, answer = srv.end("release", code, third["token"])
    check(status == 404 and answer["error"] == "unknown_code", f"confirmed is gone: {status} {answer}")
    srv.set_clock(T0)


def test_lock(srv, save):
    code = srv.issue(save)["code"]
    left = []
    for i in range(10):
        status, answer, _ = srv.claim(code, "%04d" % (5000 + i))
        check(status == 401 and answer["error"] == "wrong_password", f"wrong password {i}: {status}")
        left.append(answer.get("tries_left"))
    check(left == list(range(9, -1, -1)), f"tries left {left}")
    for password in ("5555", "1234"):  # another wrong one, then the right one
        status, answer, _ = srv.claim(code, password)
        check(status == 423 and answer["error"] == "locked", f"locked after 10: {status} {answer}")


def test_race(srv, save, n=50):
    code = srv.issue(save)["code"]
    barrier = threading.Barrier(n)
    results = [None] * n

    def claim(i):
        barrier.wait()
        # Each from an address of its own: the race is not the rate limit's.
        results[i] = srv.claim(code, source=f"127.0.0.{10 + i}")[0]

    threads = [threading.Thread(target=claim, args=(i,)) for i in range(n)]
    began = time.time()
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    wins = results.count(200)
    print(f"{ENGINE}: {n} simultaneous claims of one code: {wins} won, {results.count(409)} found it held "
          f"({time.time() - began:.2f} s)", flush=True)
    check(wins == 1 and results.count(409) == n - 1, f"race: {sorted(results)}")


def test_killed_mid_upload(srv, save, count_rows):
    kept = srv.issue(save)["code"]
    before = count_rows()
    body = json.dumps({"password": "1234", "save": base64.b64encode(save * 40).decode()}).encode()
    s = socket.create_connection(("127.0.0.1", srv.port))
    s.sendall(b"POST /v1/transfer HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\n"
              b"Content-Length: %d\r\n\r\n" % len(body) + body[: len(body) // 2])
    time.sleep(0.2)  # the server has the half
    srv.kill()
    s.close()
    srv.start()
    check(count_rows() == before, f"rows after the kill: {count_rows()} (before {before})")
    check(srv.take(kept)[0] == 200, "a transfer made before the kill survives it")


def test_bad_requests(srv, save):
    b64 = base64.b64encode(save).decode()
    bad_key = b"\x0a\x0b\x01" + amf3_string("money") + b"\x06" + amf3_string("lots") + b"\x01"
    # path, body, status, error word
    cases = [
        ("/v1/transfer", b"{not json", 400, "bad_request"),
        ("/v1/transfer", b"[1,2]", 400, "bad_request"),
        ("/v1/transfer", json.dumps({"save": b64}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": 1234, "save": b64}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": "12a4", "save": b64}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": "12345", "save": b64}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": "１２３４", "save": b64}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": "1234", "save": "not base64!"}).encode(), 400, "bad_request"),
        ("/v1/transfer", json.dumps({"password": "1234", "save": ""}).encode(), 422, "bad_save"),
        ("/v1/transfer", json.dumps({"password": "1234", "save": b64[:-8]}).encode(), 422, "bad_save"),
        ("/v1/transfer", json.dumps({"password": "1234", "save": base64.b64encode(save + b"\x01").decode()}).encode(),
         422, "bad_save"),
        ("/v1/transfer", json.dumps({"password": "1234", "save": base64.b64encode(bad_key).decode()}).encode(),
         422, "bad_save"),
        ("/v1/transfer/claim", json.dumps({"code": "ABCD-EFGH-JKM", "password": "1234"}).encode(), 400, "bad_request"),
        ("/v1/transfer/claim", json.dumps({"code": "ABCDEFGHJKM0", "password": "1234"}).encode(), 400, "bad_request"),
        ("/v1/transfer/claim", json.dumps({"code": "ABCDEFGHJKMN", "password": "123"}).encode(), 400, "bad_request"),
        ("/v1/transfer/claim", json.dumps({"code": "ABCDEFGHJKMN", "password": "1234"}).encode(), 404, "unknown_code"),
        ("/v1/transfer/claim", b"", 400, "bad_request"),
        ("/v1/transfer/confirm", json.dumps({"code": "ABCDEFGHJKMN"}).encode(), 400, "bad_request"),
        ("/v1/transfer/confirm", json.dumps({"code": "ABCDEFGHJKMN", "token": "xyz"}).encode(), 400, "bad_request"),
        ("/v1/transfer/release", json.dumps({"code": "ABCDEFGHJKMN", "token": "0" * 64}).encode(), 404,
         "unknown_code"),
        ("/v1/other", b"{}", 404, "not_found"),
    ]
    for path, body, status, word in cases:
        got, answer, _ = srv.request("POST", path, body)
        check(got == status and answer.get("error") == word and answer.get("message"),
              f"{path} {body[:60]!r}: {got} {answer}")
    got, answer, _ = srv.request("GET", "/v1/transfer")
    check(got == 405, f"GET: {got}")
    got, _, headers = srv.request("OPTIONS", "/v1/transfer/claim", headers={"Origin": "http://game.example"})
    check(got == 204 and "POST" in headers.get("access-control-allow-methods", "")
          and "Content-Type" in headers.get("access-control-allow-headers", ""), f"preflight: {got} {headers}")
    # Over the cap (1 MiB in these tests): refused from the header, the body never read.
    big = json.dumps({"password": "1234", "save": "A" * (2 << 20)}).encode()
    got, answer, _ = srv.request("POST", "/v1/transfer", big)
    check(got == 413 and answer.get("error") == "too_large", f"oversized: {got} {answer}")
    got, answer, _ = srv.request("POST", "/v1/transfer", b"{}", headers={"Transfer-Encoding": "chunked"})
    check(got == 400, f"chunked: {got}")
    s = socket.create_connection(("127.0.0.1", srv.port))
    s.sendall(b"POST /v1/transfer HTTP/1.1\r\nX: " + b"a" * 20000 + b"\r\n\r\n")
    check(s.recv(100).startswith(b"HTTP/1.1 400"), "headers past 16 KB")
    s.close()


def test_rate_limit(work, storage):
    srv = Server(work, storage, "--rate-limit", "5")
    try:
        statuses = [srv.claim("ABCDEFGHJKMN", source="127.0.0.2")[0] for _ in range(6)]
        status, answer, headers = srv.claim("ABCDEFGHJKMN", source="127.0.0.2")
        check(statuses[:5] == [404] * 5 and statuses[5] == 429, f"rate limit: {statuses}")
        check(status == 429 and answer["error"] == "rate_limited" and int(headers.get("retry-after", 0)) >= 1,
              f"429 answer: {answer} {headers}")
        check(srv.claim("ABCDEFGHJKMN", source="127.0.0.3")[0] == 404, "another address is not limited")
    finally:
        srv.stop()


def main():
    global SERVER, SAVE_TOOL, REPO, ENGINE
    SERVER, SAVE_TOOL, REPO, ENGINE = sys.argv[1:5]
    work = tempfile.mkdtemp(prefix="urno-transfer-test-")
    pg = None
    try:
        save = a_real_save(work)
        if ENGINE == "postgres":
            pg = Postgres(work)
            storage = ["--postgres", pg.conninfo]
            count_rows = pg.rows
        else:
            db = os.path.join(work, "transfers.sqlite")
            storage = ["--sqlite", db]

            def count_rows():
                con = sqlite3.connect(db)
                try:
                    assert con.execute("PRAGMA integrity_check").fetchone()[0] == "ok"
                    return con.execute("SELECT count(*) FROM transfers").fetchone()[0]
                finally:
                    con.close()
        srv_dir = os.path.join(work, "srv")
        os.mkdir(srv_dir)
        srv = Server(srv_dir, storage, "--rate-limit", "0", "--max-body", str(1 << 20))
        try:
            test_round_trip(srv, save)
            test_tool_round_trip(srv, work)
            test_once_and_expiry(srv, save)
            test_hold(srv, save)
            test_lock(srv, save)
            test_race(srv, save)
            test_bad_requests(srv, save)
            test_killed_mid_upload(srv, save, count_rows)
        finally:
            srv.stop()
        rate_dir = os.path.join(work, "rate")
        os.mkdir(rate_dir)
        test_rate_limit(rate_dir, storage)
        # A line a request, and nothing of its body in it.
        for line in open(os.path.join(srv_dir, "server.log")).read().splitlines()[1:]:
            check(re.fullmatch(r"127\.0\.0\.\d+ ([A-Z]+ /\S*|- -) \d{3} \d+ms", line) or line.startswith("urno-transfer: "),
                  f"log line {line!r}")
    finally:
        if pg:
            pg.stop()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} failed", flush=True)
        return 1
    print(f"{ENGINE}: all transfer checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
