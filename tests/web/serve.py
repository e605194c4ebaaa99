#!/usr/bin/env python3
"""A small static server for the browser build: serves a folder on 127.0.0.1
only, with the types the page needs (wasm, manifest) and no caching of the
service worker or the page, so a new build is seen at the next load.

    serve.py FOLDER [PORT] [--standin HOST:PORT]

PORT 0 takes any free one; the port is printed on the first line. With
--standin, what the folder does not have is asked of the stand-in server
(the ad and push endpoints), so the game's web views load from the page's
own origin, as fetch and the frames need.
"""
import functools
import http.client
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {
        **http.server.SimpleHTTPRequestHandler.extensions_map,
        ".wasm": "application/wasm",
        ".webmanifest": "application/manifest+json",
        ".js": "text/javascript",
        ".data": "application/octet-stream",
        ".ttf": "font/ttf",
    }
    standin = None

    def end_headers(self):
        if self.path.split("?")[0].endswith(("sw.js", ".html", "/")):
            self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def do_GET(self):
        local = self.translate_path(self.path)
        if self.standin and not os.path.exists(local):
            return self.proxy()
        return super().do_GET()

    def proxy(self):
        host, port = self.standin.rsplit(":", 1)
        try:
            conn = http.client.HTTPConnection(host, int(port), timeout=30)
            conn.request("GET", self.path)
            r = conn.getresponse()
            body = r.read()
        except OSError as e:
            self.send_error(502, "the stand-in server did not answer: %s" % e)
            return
        self.send_response(r.status)
        for k, v in r.getheaders():
            if k.lower() not in ("connection", "transfer-encoding", "content-length"):
                self.send_header(k, v)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, fmt, *args):
        pass


def main():
    args = sys.argv[1:]
    if "--standin" in args:
        i = args.index("--standin")
        Handler.standin = args[i + 1]
        del args[i:i + 2]
    folder = args[0]
    port = int(args[1]) if len(args) > 1 else 8080
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), functools.partial(Handler, directory=folder))
    print(server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
