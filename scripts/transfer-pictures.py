#!/usr/bin/env python3
"""A transfer service of fixed answers, for the pictures of the transfer
popup only (scripts/screens.sh): the real service makes a new random code
every time, and a picture must come out the same at every run. It speaks
the service's protocol, gives every upload the same code and expiry, and
hands out the first save it was given (the one screens.sh uploads before
the scenario) for that code and that save's password.

    transfer-pictures.py PORT_FILE
"""
import json
import sys
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CODE = "K7QMHX4A2PTW"
EXPIRES = 1767830400  # 2026-01-08 00:00 UTC: the runner's clock plus 7 days
first = {}


class Handler(BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self, status, body):
        data = json.dumps(body).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(data)))
        self.send_header("Access-Control-Allow-Origin", "*")
        self.end_headers()
        self.wfile.write(data)

    def do_OPTIONS(self):
        self.send_response(204)
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Methods", "POST, OPTIONS")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")
        self.end_headers()

    def do_POST(self):
        try:
            body = json.loads(self.rfile.read(int(self.headers.get("Content-Length", "0"))))
        except ValueError:
            return self.answer(400, {"error": "bad_request", "message": "不正なリクエストです。"})
        if self.path == "/v1/transfer":
            first.setdefault("save", body.get("save"))
            first.setdefault("password", body.get("password"))
            return self.answer(201, {"code": CODE, "expires_at": EXPIRES})
        if self.path == "/v1/transfer/claim":
            if body.get("code") != CODE or "save" not in first:
                return self.answer(404, {"error": "unknown_code", "message": "コードが見つかりません。"})
            if body.get("password") != first["password"]:
                return self.answer(401, {"error": "wrong_password", "message": "パスワードがちがいます。", "tries_left": 9})
            return self.answer(200, {"save": first["save"], "token": "0" * 64, "reserved_until": EXPIRES})
        if self.path in ("/v1/transfer/confirm", "/v1/transfer/release"):
            return self.answer(200, {"confirmed" if self.path.endswith("confirm") else "released": True})
        self.answer(404, {"error": "bad_request", "message": "不正なリクエストです。"})


server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
with open(sys.argv[1] + ".part", "w") as f:
    f.write(str(server.server_address[1]))
import os
os.replace(sys.argv[1] + ".part", sys.argv[1])
server.serve_forever()
